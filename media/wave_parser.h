// Finding the format block and the samples of a WAVE file the way the loader
// always has: the first "fmt " anywhere, then the first "data" after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pcm_conversion.h"

// The format block as it is kept: at most this many bytes of the chunk.
inline constexpr size_t kFormatBlockSize = 146;
// The largest data chunk a sound buffer may hold.
inline constexpr uint32_t kMaxSoundDataBytes = 0x0FFFFFFF;

struct WaveLayout {
  uint8_t formatBlock[kFormatBlockSize] = {};  // zero beyond the chunk
  size_t formatSize = 0;                      // bytes of the chunk kept
  uint32_t dataSize = 0;                      // as declared
  size_t dataOffset = 0;                      // where the samples start
  // The fields of the block (cbSize and what follows it as extra bytes).
  platform::WaveFormat Format() const;
};

// Nothing when either marker is missing, the "fmt " chunk is shorter than 16
// bytes, or the declared data size is 0 or above kMaxSoundDataBytes. No RIFF
// header is required and the file may end before its declared data does.
std::optional<WaveLayout> ParseWaveLayout(std::string_view file);
