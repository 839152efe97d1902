// Sound fixtures made by independent tools (sox, FFmpeg's command line) and
// headless runs whose --audio-out file is read back through sox, so a fault
// shared by our writer and our reader cannot hide.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"

namespace sound_fixtures {

struct Played {
  test_support::HeadlessResult result;
  std::vector<int16_t> left;   // the output's left channel, frame by frame
  std::vector<int16_t> right;
};

// Runs a shell command quietly; true when it exited with 0.
inline bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The 16-bit little-endian samples `command` wrote into `raw`.
inline std::vector<int16_t> DecodedBy(const std::string& command, const std::string& raw) {
  if (!Run(command)) return {};
  const std::string bytes = test_support::ReadHostFile(raw);
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// The file's samples at its own rate and channel count, as sox decodes it.
inline std::vector<int16_t> Samples(const std::string& path) {
  return DecodedBy("sox '" + path + "' -t raw -e signed -b 16 -L '" + path + ".raw'", path + ".raw");
}

// The same as FFmpeg's command-line tool decodes it.
inline std::vector<int16_t> SamplesViaFfmpeg(const std::string& path) {
  return DecodedBy("ffmpeg -v error -y -i '" + path + "' -f s16le '" + path + ".ffmpeg.raw'", path + ".ffmpeg.raw");
}

// Plays the game folder (its 0.txt already written) with --audio-out, in a
// process of at most `addressSpaceLimit` bytes when it is not -1, through
// `wrapper` when it is not empty.
inline Played Play(const test_support::GameFolder& game, long maxMs = 6000, std::vector<std::string> extra = {},
                   long long addressSpaceLimit = -1, std::vector<std::string> wrapper = {}) {
  const std::string out = game.PathOf("audio-out.wav");
  test_support::HeadlessOptions options;
  options.maxMs = maxMs;
  options.addressSpaceLimit = addressSpaceLimit;
  options.screenshot = false;
  options.realSecondsLimit = 60;  // a hung run fails instead of holding the tests
  options.extraArguments = {"--audio-out", out};
  options.extraArguments.insert(options.extraArguments.end(), extra.begin(), extra.end());
  options.wrapper = std::move(wrapper);
  Played played;
  played.result = test_support::RunHeadless(game.Path(), options);
  const std::vector<int16_t> stereo = Samples(out);
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    played.left.push_back(stereo[i]);
    played.right.push_back(stereo[i + 1]);
  }
  return played;
}

// First and one past the last frame whose sample is not 0 (0 when silent).
inline size_t FirstSound(const std::vector<int16_t>& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != 0) return i;
  return 0;
}

inline size_t EndOfSound(const std::vector<int16_t>& s) {
  for (size_t i = s.size(); i > 0; --i)
    if (s[i - 1] != 0) return i;
  return 0;
}

// Root mean square of the channel over [fromMs, toMs) at 44100 frames a second.
inline double Rms(const std::vector<int16_t>& s, double fromMs, double toMs) {
  const auto from = static_cast<size_t>(fromMs * 44.1);
  const auto to = std::min(s.size(), static_cast<size_t>(toMs * 44.1));
  if (to <= from) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace sound_fixtures
