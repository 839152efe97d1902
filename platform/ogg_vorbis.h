// Ogg Vorbis decoding (libvorbisfile) from bytes in memory: the format, the
// length and the samples as 16-bit signed little-endian interleaved PCM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"

namespace platform {

// Also the frame source of a streamed buffer that plays the stream as it goes.
class OggVorbisDecoder final : public audio::FrameSource {
 public:
  // Null when the bytes are not an Ogg Vorbis stream of 1 or 2 channels.
  static std::unique_ptr<OggVorbisDecoder> Open(std::string bytes);
  ~OggVorbisDecoder() override;
  OggVorbisDecoder(const OggVorbisDecoder&) = delete;
  OggVorbisDecoder& operator=(const OggVorbisDecoder&) = delete;

  int channels() const { return channels_; }
  uint32_t sampleRate() const { return sampleRate_; }
  // Frames of the whole stream as its index gives them (0 when unknown).
  uint64_t totalFrames() const { return totalFrames_; }
  // Decodes up to `bytes` bytes (whole frames) at the current place; returns
  // the bytes written, 0 at the end or on damage that cannot be read past.
  size_t Decode(uint8_t* destination, size_t bytes);
  size_t ReadFrames(int16_t* to, size_t frames) override;
  // Moves to a frame; false when the stream cannot seek there.
  bool SeekFrame(uint64_t frame) override;

  struct State;  // the library's handle over the bytes

 private:
  OggVorbisDecoder() = default;
  std::unique_ptr<State> state_;
  int channels_ = 0;
  uint32_t sampleRate_ = 0;
  uint64_t totalFrames_ = 0;
};

}  // namespace platform
