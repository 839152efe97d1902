// The real audio output: one SDL2 device at 44100 Hz 16-bit stereo whose
// callback mixes the playing buffers. 1024-frame periods (23.2 ms) keep the
// time from a play to the loudspeaker within 50 ms. SDL's device thread
// wakes every period even when paused, so after a second of silence the
// device is closed (OutputRest) and the next sound opens it again.
#include <dlfcn.h>

#include <cstdio>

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

void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints every failed step of its device search on standard error, eight
// lines at each try on a machine without a sound card. Its error handler is
// one for the process, so setting it here also quiets SDL's own load of the
// library; the library stays loaded so that the handler stays.
void QuietAlsa() {
  static const bool done = [] {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsaError);
    return true;
  }();
  (void)done;
}

// The game plays on silently without a device: said once, not at every sound.
void SayNoDevice() {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "ombrel: no sound device (%s); playing without sound\n", SDL_GetError());
}

}  // namespace

bool Open() {
  if (opened) return true;
  QuietAlsa();
  if (gtk::StartSdlSubsystem(SDL_INIT_AUDIO) != 0) {
    SayNoDevice();
    return false;
  }
  Rest();  // made before the first callback can reach it
  if (!Rest().Open()) {
    SayNoDevice();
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
