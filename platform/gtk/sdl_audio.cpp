// The real audio output: one SDL2 device at 44100 Hz 16-bit stereo whose
// callback mixes the playing buffers. 512-frame periods (11.6 ms) keep the
// time from a play to the loudspeaker well under 50 ms.
#include "platform/gtk/sdl_start.h"

#include "platform/audio.h"
#include "platform/audio_device.h"

namespace platform::audio_device {
namespace {

constexpr Uint16 kPeriodFrames = 512;
SDL_AudioDeviceID device = 0;

void Callback(void*, Uint8* stream, int bytes) {
  audio::MixOutput(reinterpret_cast<int16_t*>(stream),
                   static_cast<size_t>(bytes) / (sizeof(int16_t) * audio::kOutputChannels));
}

}  // namespace

bool Open() {
  if (device != 0) return true;
  if (gtk::StartSdlSubsystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(audio::kOutputRate);
  want.format = AUDIO_S16LSB;
  want.channels = audio::kOutputChannels;
  want.samples = kPeriodFrames;
  want.callback = Callback;
  SDL_AudioSpec have{};
  // Exactly this format: SDL converts to whatever the device really takes.
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void Close() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Sync() {}
bool PullsOnDemand() { return false; }

}  // namespace platform::audio_device
