// LoadChannelFromFile: a sound file becomes a loaded channel. Ogg Vorbis
// fills at least one second of buffer (long files streamed), WAVE is played
// in its own PCM format where the mixer takes it, else converted to 16-bit
// PCM first.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error_captions.h"
#include "media/ogg_buffer.h"
#include "media/sample_decoding.h"
#include "media/sound_channels.h"
#include "media/sound_files.h"
#include "media/texts.h"
#include "media/wave_parser.h"
#include "platform/pcm_conversion.h"

namespace {

constexpr uint16_t kTagPcm = 1;

bool EndsWithOgg(const char* path) {
  const size_t n = std::strlen(path);
  return n >= 3 && std::strcmp(path + n - 3, "ogg") == 0;
}

// A buffer of the format and size with `samples` written at its start.
platform::audio::Buffer* FilledBuffer(const platform::audio::PcmFormat& format, uint32_t size,
                                      const uint8_t* samples, size_t count) {
  platform::audio::Buffer* buffer = platform::audio::CreateBuffer(format, size);
  if (buffer && count > 0) platform::audio::WriteBuffer(buffer, 0, samples, static_cast<uint32_t>(count));
  return buffer;
}

platform::audio::Buffer* LoadWave(const std::string& file) {
  const auto layout = ParseWaveLayout(file);
  if (!layout) return nullptr;
  const platform::WaveFormat wave = layout->Format();
  const size_t present = std::min<size_t>(layout->dataSize, file.size() - layout->dataOffset);
  const auto* samples = reinterpret_cast<const uint8_t*>(file.data()) + layout->dataOffset;
  const platform::audio::PcmFormat own{wave.channels, wave.bitsPerSample, wave.samplesPerSec};
  if (wave.formatTag == kTagPcm && platform::audio::IsPlayableFormat(own)) {
    // A file shorter than its header says plays what it has, then silence.
    return FilledBuffer(own, layout->dataSize, samples, present);
  }
  // Other PCM (24 and 32 bits, more than two channels) is converted too.
  const auto pcm = platform::ConvertToPcm16(wave, samples, present);
  if (!pcm || pcm->empty()) return nullptr;
  const platform::audio::PcmFormat format{platform::ConvertedChannels(wave.channels), 16, wave.samplesPerSec};
  return FilledBuffer(format, static_cast<uint32_t>(pcm->size()), pcm->data(), pcm->size());
}

}  // namespace

platform::audio::Buffer* DecodeSoundFile(std::string file, bool ogg) {
  // At least one second of Ogg: a short effect keeps a silent tail.
  return ogg ? LoadOggBuffer(std::move(file), true) : LoadWave(file);
}

int SoundChannels::LoadChannelFromFile(int channel, const char* path, bool hostPath) {
  std::lock_guard guard(lock_);
  if (!initialised && !InitDirectSound()) return 0;
  StopLocked(channel);
  auto file = ReadSoundFile(path, hostPath);
  if (!file) return 0;
  const bool ogg = EndsWithOgg(path);
  if (ogg && !oggDecoderLoaded) ReportError(kCaptionError, kOggDecoderMissing);
  platform::audio::Buffer* loadedBuffer = DecodeSoundFile(std::move(*file), ogg);
  if (!loadedBuffer) return 0;
  platform::audio::SetPosition(loadedBuffer, 0);
  platform::audio::SetEndNotification(loadedBuffer, &endEvent[channel]);
  buffer[channel] = loadedBuffer;
  loaded[channel] = 1;
  return 1;
}
