// An Ogg Vorbis file decoded whole to 16-bit PCM, for the channels' decoder
// library and for the Ogg player alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform {
class OggVorbisDecoder;
}

struct DecodedOgg {
  platform::audio::PcmFormat format;
  std::vector<uint8_t> pcm;  // at most kMaxSoundDataBytes
};

// Nothing when the bytes are no Ogg Vorbis stream of 1 or 2 channels.
std::optional<DecodedOgg> DecodeOggWhole(std::string bytes);
// The rest of an opened stream, from where the decoder stands.
DecodedOgg DecodeOggWhole(platform::OggVorbisDecoder& decoder);
