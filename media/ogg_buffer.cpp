// LoadOggBuffer: up to four seconds a sound is decoded whole (a few ms, and
// no thread per effect); longer, a streamed buffer reads the decoder itself.
#include "media/ogg_buffer.h"

#include <algorithm>

#include "media/ogg_whole_decode.h"
#include "media/wave_parser.h"
#include "platform/ogg_vorbis.h"

namespace {
// Long enough to stream: four seconds in frames, so at 44100 Hz anything over 176400 frames.
constexpr uint64_t kWholeDecodeSeconds = 4;
}  // namespace

platform::audio::Buffer* LoadOggBuffer(std::string bytes, bool atLeastOneSecond) {
  auto decoder = platform::OggVorbisDecoder::Open(std::move(bytes));
  if (!decoder) return nullptr;
  // The buffer is always 16-bit PCM, with the channel count and rate taken from the stream.
  const platform::audio::PcmFormat format{static_cast<uint16_t>(decoder->channels()), 16, decoder->sampleRate()};
  // One second is `sampleRate` frames, so the one-second floor is counted in frames here and
  // turned into bytes below.
  const uint32_t leastFrames = atLeastOneSecond ? format.sampleRate : 0;
  const uint64_t total = decoder->totalFrames();
  if (total > kWholeDecodeSeconds * format.sampleRate) {
    // The streamed length is the stream's frames, raised to the one-second floor and capped at
    // kMaxSoundDataBytes in whole frames; the decoder's ownership passes to the streamed buffer.
    const uint64_t frames = std::min<uint64_t>(std::max<uint64_t>(total, leastFrames),
                                               kMaxSoundDataBytes / format.BytesPerFrame());
    return platform::audio::CreateStreamedBuffer(format, static_cast<uint32_t>(frames), std::move(decoder));
  }
  const DecodedOgg decoded = DecodeOggWhole(*decoder);
  // The size is in bytes, whichever is larger: a 0.5 s stereo sound at 44100 Hz decodes to 88200
  // bytes but gets 176400, and only the first 88200 are written.
  const auto size = std::max<uint32_t>(static_cast<uint32_t>(decoded.pcm.size()), leastFrames * format.BytesPerFrame());
  platform::audio::Buffer* buffer = platform::audio::CreateBuffer(format, size);
  if (buffer && !decoded.pcm.empty())
    platform::audio::WriteBuffer(buffer, 0, decoded.pcm.data(), static_cast<uint32_t>(decoded.pcm.size()));
  return buffer;
}
