// Headless audio: output frame n is the mix at run time n/44100 s. Every pull
// mixes the frames whose time has come, so a sound started at a virtual time
// lands on that time's frame and the output is the same on every run.
#include "platform/headless/headless_audio.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_device.h"
#include "platform/backend.h"
#include "platform/process.h"

namespace platform::headless {
namespace {

constexpr size_t kPullChunkFrames = 4096;

struct AudioState {
  std::recursive_mutex lock;
  uint64_t clockStartMicros = 0;
  uint64_t framesMixed = 0;
  bool deviceFails = false;
  bool pulling = false;
  FILE* out = nullptr;
  uint64_t bytesWritten = 0;
  std::vector<int16_t> scratch = std::vector<int16_t>(kPullChunkFrames * audio::kOutputChannels);
};

// Never destroyed: sounds released by destructors at exit still sync here.
AudioState& A() {
  static AudioState* state = new AudioState;
  return *state;
}

// The 44-byte header of a PCM WAVE file with `dataBytes` of samples.
std::array<uint8_t, 44> WaveHeader(uint32_t dataBytes) {
  std::array<uint8_t, 44> h{};
  size_t at = 0;
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) h[at++] = static_cast<uint8_t>(t[i]);
  };
  auto le = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) h[at++] = static_cast<uint8_t>(value >> (8 * i));
  };
  tag("RIFF");
  le(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  le(16, 4);
  le(1, 2);
  le(audio::kOutputChannels, 2);
  le(audio::kOutputRate, 4);
  le(audio::kOutputRate * 4, 4);
  le(4, 2);
  le(16, 2);
  tag("data");
  le(dataBytes, 4);
  return h;
}

uint64_t FramesAt(uint64_t runMicros) { return runMicros * audio::kOutputRate / 1000000; }

void PullTo(uint64_t runMicros) {
  AudioState& a = A();
  std::lock_guard guard(a.lock);
  if (a.pulling) return;
  a.pulling = true;
  const uint64_t target = FramesAt(runMicros);
  while (a.framesMixed < target) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(target - a.framesMixed, kPullChunkFrames));
    audio::MixOutput(a.scratch.data(), n);
    if (a.out) {
      std::fwrite(a.scratch.data(), sizeof(int16_t), n * audio::kOutputChannels, a.out);
      a.bytesWritten += n * audio::kOutputChannels * sizeof(int16_t);
    }
    a.framesMixed += n;
  }
  a.pulling = false;
}

uint64_t RunMicros() {
  const uint64_t now = backend::NowMicros();
  return now > A().clockStartMicros ? now - A().clockStartMicros : 0;
}

void FinishFile(int) {
  AudioState& a = A();
  PullTo(RunMicros());
  std::lock_guard guard(a.lock);
  if (!a.out) return;
  const auto header = WaveHeader(static_cast<uint32_t>(std::min<uint64_t>(a.bytesWritten, 0xFFFFFFD0u)));
  std::fseek(a.out, 0, SEEK_SET);
  std::fwrite(header.data(), 1, header.size(), a.out);
  std::fclose(a.out);
  a.out = nullptr;
}

}  // namespace

void ConfigureAudio(const std::string& outPath, bool deviceFails, uint64_t clockStartMicros) {
  AudioState& a = A();
  std::lock_guard guard(a.lock);
  a.clockStartMicros = clockStartMicros;
  a.deviceFails = deviceFails;
  if (outPath.empty()) return;
  a.out = std::fopen(outPath.c_str(), "wb");
  if (!a.out) return;
  const auto header = WaveHeader(0);
  std::fwrite(header.data(), 1, header.size(), a.out);
  AddExitHook(FinishFile);
}

void AudioClockAdvanced(uint64_t nowMicros) {
  PullTo(nowMicros > A().clockStartMicros ? nowMicros - A().clockStartMicros : 0);
}

}  // namespace platform::headless

namespace platform::audio_device {

bool Open() { return !headless::A().deviceFails; }
void Close() {}
void Sync() { headless::PullTo(headless::RunMicros()); }
void Resume() {}  // mixed on demand: nothing rests
bool PullsOnDemand() { return true; }

}  // namespace platform::audio_device
