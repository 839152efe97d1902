// CPU cost of music per second of audio: an MP3 decoded and resampled as the
// music stream does, and MIDI rendered by the synthesiser. The figure
// "core_share" is the fraction of one core that real-time playback takes
// (targets: stream <= 0.02, MIDI <= 0.10).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/music.h"
#include "platform/music_playback.h"
#include "media/sound_files.h"

namespace {

constexpr double kSeconds = 10.0;

std::string Made(const std::string& name, const std::string& command) {
  const std::string file = (std::filesystem::temp_directory_path() / name).string();
  const std::string full = command + " '" + file + "' >/dev/null 2>&1";
  if (std::system(full.c_str()) != 0) return {};
  return ReadSoundFile(file, true).value_or(std::string());
}

// Ten seconds of a stereo chord with noise at 192 kbit/s, made by FFmpeg's tool.
const std::string& Mp3() {
  static const std::string bytes = Made("ombrel-bench-music.mp3",
      "ffmpeg -v error -y -f lavfi -i 'sine=f=220:d=10' -f lavfi -i 'anoisesrc=d=10:a=0.1' "
      "-filter_complex amix=inputs=2 -ac 2 -b:a 192k");
  return bytes;
}

// Ten seconds of chords: 8 notes every quarter second on two channels, each
// held for its quarter second.
std::string Midi() {
  std::string track;
  auto event = [&](uint32_t delta, std::initializer_list<int> bytes) {
    std::string vlq;
    vlq.insert(vlq.begin(), static_cast<char>(delta & 0x7F));
    while (delta >>= 7) vlq.insert(vlq.begin(), static_cast<char>(0x80 | (delta & 0x7F)));
    track += vlq;
    for (int b : bytes) track += static_cast<char>(b);
  };
  event(0, {0xC0, 0});
  event(0, {0xC1, 48});
  for (int beat = 0; beat < 40; ++beat) {
    const auto key = [beat](int n) { return 48 + n * 4 + beat % 5; };
    for (int n = 0; n < 8; ++n) event(0, {0x90 | (n & 1), key(n), 90});
    // A quarter second later each note ends: the same channel and key it began on.
    for (int n = 0; n < 8; ++n) event(n == 0 ? 240 : 0, {0x80 | (n & 1), key(n), 0});
  }
  event(0, {0xFF, 0x2F, 0});
  std::string smf("MThd\0\0\0\6\0\0\0\1\x01\xE0", 14);  // 480 ticks a quarter, 120 bpm
  smf += "MTrk";
  for (int shift : {24, 16, 8, 0}) smf += static_cast<char>(track.size() >> shift);
  return smf + track;
}

void Measure(benchmark::State& state, const std::string& bytes) {
  if (bytes.empty()) {
    state.SkipWithError("fixture not made");
    return;
  }
  long frames = 0;
  for (auto _ : state) {
    frames = platform::music::DecodeForTest(bytes, kSeconds, SoundFontPath());
    benchmark::DoNotOptimize(frames);
  }
  state.counters["audio_seconds"] = static_cast<double>(frames) / 44100.0;
  state.counters["core_share"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}

void BM_MusicStreamMp3(benchmark::State& state) { Measure(state, Mp3()); }
void BM_MidiRendering(benchmark::State& state) {
  static const std::string midi = Midi();
  Measure(state, midi);
}

BENCHMARK(BM_MusicStreamMp3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MidiRendering)->Unit(benchmark::kMillisecond);

}  // namespace
