// The mixer's cost: 200 looping voices (mono and stereo, 8 and 16 bits, half
// of them at rates that need resampling) mixed for one second of output.
// "cpu_share" is the part of one core that second costs (target <= 0.05);
// "voices_per_core" is how many such voices one core mixes in real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/audio.h"

namespace {

namespace audio = platform::audio;

void BM_Mix200VoicesOneSecond(benchmark::State& state) {
  if (!audio::OpenOutput()) {
    state.SkipWithError("no audio output");
    return;
  }
  constexpr int kVoices = 200;
  const uint32_t kResampledRates[] = {22050, 32000, 48000, 11025, 96000};
  std::vector<audio::Buffer*> voices;
  for (int v = 0; v < kVoices; ++v) {
    const bool resampled = v % 2 == 1;
    const audio::PcmFormat format{static_cast<uint16_t>(1 + v % 3 % 2), static_cast<uint16_t>(v % 5 == 0 ? 8 : 16),
                                  resampled ? kResampledRates[v / 2 % 5] : audio::kOutputRate};
    const uint32_t bytes = format.BytesPerFrame() * format.sampleRate / 3;  // a third of a second, looped
    audio::Buffer* b = audio::CreateBuffer(format, bytes);
    std::vector<uint8_t> noise(bytes);
    uint32_t seed = 77 + v;
    for (uint8_t& x : noise) x = static_cast<uint8_t>((seed = seed * 1664525 + 1013904223) >> 24);
    audio::WriteBuffer(b, 0, noise.data(), bytes);
    audio::SetVolume(b, -25 * (v % 60));
    audio::Play(b, true);
    voices.push_back(b);
  }
  std::vector<int16_t> out(audio::kOutputRate * 2);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    audio::MixOutput(out.data(), audio::kOutputRate);
    benchmark::DoNotOptimize(out.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double share = seconds / static_cast<double>(state.iterations());
  state.counters["cpu_share"] = share;
  state.counters["voices_per_core"] = kVoices / share;
  for (audio::Buffer* b : voices) audio::ReleaseBuffer(b);
}
BENCHMARK(BM_Mix200VoicesOneSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
