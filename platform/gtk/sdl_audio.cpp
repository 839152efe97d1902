// The real audio output: one SDL2 device at 44100 Hz 16-bit stereo whose
// callback mixes the playing buffers. 1024-frame periods (23.2 ms) keep the
// time from a play to the loudspeaker within 50 ms. SDL's device thread
// wakes every period even when paused, so after a second of silence the
// device is closed (OutputRest) and the next sound opens it again.
#include "platform/gtk/sdl_start.h"

#include "platform/audio.h"
#include "platform/audio_device.h"
#include "platform/output_rest.h"

namespace platform::audio_device {
namespace {

void Callback(void*, Uint8* stream, int bytes);

class SdlDevice final : public audio::OutputRest::Device {
 public:
  bool Open() override {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(audio::kOutputRate);
    want.format = AUDIO_S16LSB;
    want.channels = audio::kOutputChannels;
    want.samples = audio::OutputRest::kPeriodFrames;
    want.callback = Callback;
    SDL_AudioSpec have{};
    // Exactly this format: SDL converts to whatever the device really takes.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id_ == 0) return false;
    SDL_PauseAudioDevice(id_, 0);
    return true;
  }
  void Close() override {
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    id_ = 0;
  }

 private:
  SDL_AudioDeviceID id_ = 0;
};

SdlDevice device;

// Never destroyed: sounds released by destructors at exit still reach it.
audio::OutputRest& Rest() {
  static auto* rest = new audio::OutputRest(device, audio::MixerIdle);
  return *rest;
}
bool opened = false;

void Callback(void*, Uint8* stream, int bytes) {
  const bool sounding = audio::MixOutput(reinterpret_cast<int16_t*>(stream),
                                         static_cast<size_t>(bytes) / (sizeof(int16_t) * audio::kOutputChannels));
  Rest().AfterPeriod(sounding);
}

}  // namespace

bool Open() {
  if (opened) return true;
  if (gtk::StartSdlSubsystem(SDL_INIT_AUDIO) != 0) return false;
  Rest();  // made before the first callback can reach it
  if (!Rest().Open()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  opened = true;
  return true;
}

void Close() {
  if (!opened) return;
  Rest().Close();
  opened = false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Resume() { Rest().Wake(); }

void Sync() {}
bool PullsOnDemand() { return false; }

}  // namespace platform::audio_device
