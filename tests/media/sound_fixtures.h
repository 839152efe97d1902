// Sound fixtures made by independent tools (sox, FFmpeg's command line) and
// headless runs whose --audio-out file is read back through sox, so a fault
// shared by our writer and our reader cannot hide.
#pragma once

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


inline bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline std::vector<int16_t> Samples(const std::string& path) {
  const std::string raw = path + ".raw";
  if (!Run("sox '" + path + "' -t raw -e signed -b 16 -L '" + raw + "'")) return {};
  const std::string bytes = test_support::ReadHostFile(raw);
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

inline std::vector<int16_t> SamplesViaFfmpeg(const std::string& path) {
  const std::string raw = path + ".ffmpeg.raw";
  if (!Run("ffmpeg -v error -y -i '" + path + "' -f s16le '" + raw + "'")) return {};
  const std::string bytes = test_support::ReadHostFile(raw);
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

inline Played Play(const test_support::GameFolder& game, long maxMs = 6000, std::vector<std::string> extra = {}) {
  const std::string out = game.PathOf("audio-out.wav");
  test_support::HeadlessOptions options;
  options.maxMs = maxMs;
  options.screenshot = false;
  options.extraArguments = {"--audio-out", out};
  options.extraArguments.insert(options.extraArguments.end(), extra.begin(), extra.end());
  Played played;
  played.result = test_support::RunHeadless(game.Path(), options);
  const std::vector<int16_t> stereo = Samples(out);
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    played.left.push_back(stereo[i]);
    played.right.push_back(stereo[i + 1]);
  }
  return played;
}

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

}  // namespace sound_fixtures
