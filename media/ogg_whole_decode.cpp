// DecodeOggWhole: the stream is read in 1 MiB steps into one vector sized
// from the stream's own length, and cut at the sound buffer limit.
#include "media/ogg_whole_decode.h"

#include <algorithm>

#include "media/wave_parser.h"
#include "platform/ogg_vorbis.h"

namespace {
constexpr size_t kDecodeStep = 1 << 20;
}  // namespace

std::optional<DecodedOgg> DecodeOggWhole(std::string bytes) {
  auto decoder = platform::OggVorbisDecoder::Open(std::move(bytes));
  if (!decoder) return std::nullopt;
  return DecodeOggWhole(*decoder);
}

DecodedOgg DecodeOggWhole(platform::OggVorbisDecoder& decoder) {
  DecodedOgg out;
  out.format = {static_cast<uint16_t>(decoder.channels()), 16, decoder.sampleRate()};
  const uint64_t expected = decoder.totalFrames() * out.format.BytesPerFrame();
  out.pcm.resize(std::min<uint64_t>(expected, kMaxSoundDataBytes) + kDecodeStep);
  size_t done = 0;
  for (;;) {
    if (out.pcm.size() - done < kDecodeStep) out.pcm.resize(done + kDecodeStep);
    const size_t got = decoder.Decode(out.pcm.data() + done, kDecodeStep);
    done += got;
    if (got == 0 || done >= kMaxSoundDataBytes) break;
  }
  out.pcm.resize(std::min<size_t>(done, kMaxSoundDataBytes));
  return out;
}
