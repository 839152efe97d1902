// Loading a 10 s 44.1 kHz stereo Ogg voice into a sound channel through the
// engine's path (file read, whole decode, buffer fill), against libvorbisfile
// decoding the same file alone ("vs_vorbisfile", target <= 1.2).
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/sound_channels.h"

namespace {

// Made once by sox: 10 s of two tones and noise, so the encoder has work.
const std::string& VoiceFile() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "ombrel-bench-voice.ogg").string();
    const std::string command = "sox -n -r 44100 -c 2 '" + file +
                                "' synth 10 sine 220 sine 330 synth whitenoise amod 0.2 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? file : std::string();
  }();
  return path;
}

double VorbisfileSeconds(const std::string& file) {
  const auto start = std::chrono::steady_clock::now();
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) return 0;
  std::vector<char> pcm(static_cast<size_t>(ov_pcm_total(&vf, -1)) * 4 + 4096);
  size_t done = 0;
  int section = 0;
  long got;
  while ((got = ov_read(&vf, pcm.data() + done, static_cast<int>(std::min<size_t>(pcm.size() - done, 1 << 20)), 0,
                        2, 1, &section)) > 0)
    done += static_cast<size_t>(got);
  ov_clear(&vf);
  benchmark::DoNotOptimize(pcm.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OggVoiceLoadThroughChannel(benchmark::State& state) {
  const std::string& file = VoiceFile();
  if (file.empty() || !soundChannels.InitDirectSound()) {
    state.SkipWithError("needs sox and an audio output");
    return;
  }
  double ours = 0, alone = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!soundChannels.LoadChannelFromFile(0, file.c_str(), true)) state.SkipWithError("load failed");
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    alone += VorbisfileSeconds(file);
    state.ResumeTiming();
  }
  soundChannels.StopChannel(0);
  state.counters["vs_vorbisfile"] = alone > 0 ? ours / alone : 0;
}
BENCHMARK(BM_OggVoiceLoadThroughChannel)->Unit(benchmark::kMillisecond);

}  // namespace
