// WAVE data the mixer cannot play as it is (MS and IMA ADPCM, GSM, MP3,
// A-law, mu-law, float, 24- and 32-bit PCM, extensible, more than two
// channels) to 16-bit PCM of the same rate, via FFmpeg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The fields of a WAVE "fmt " block the converter needs; `extra` is what
// follows the cbSize field.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  const uint8_t* extra = nullptr;
  size_t extraSize = 0;
};

// Channels of the converted samples: mono and stereo stay, more are folded
// to stereo (front pair at full level, centre and surrounds at -3 dB).
inline uint16_t ConvertedChannels(uint16_t channels) { return channels > 2 ? 2 : channels; }

// The whole data chunk decoded, or nothing when no codec takes the format,
// the rate is one the mixer does not play, or the data cannot be decoded.
std::optional<std::vector<uint8_t>> ConvertToPcm16(const WaveFormat& format, const uint8_t* data, size_t size);

}  // namespace platform
