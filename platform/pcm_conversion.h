// Compressed WAVE data to 16-bit PCM of the same rate and channel count
// (MS and IMA ADPCM, GSM, MP3, A-law, mu-law, float, extensible), via FFmpeg.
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

// The whole data chunk decoded, or nothing when no codec takes the format
// or the data cannot be decoded at all.
std::optional<std::vector<uint8_t>> ConvertToPcm16(const WaveFormat& format, const uint8_t* data, size_t size);

}  // namespace platform
