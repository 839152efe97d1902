// ParseWaveLayout: a search for the two chunk markers, with the size checks
// that keep a damaged header from reaching the buffers.
#include "media/wave_parser.h"

#include <algorithm>
#include <cstring>

namespace {

// The six fixed fields of a format block (tag, channels, rate, byte rate, alignment, bits) fill 16
// bytes, so a shorter chunk is refused.
constexpr size_t kMinFormatChunk = 16;
constexpr size_t kCbSizeOffset = 16;
constexpr size_t kExtraOffset = 18;

// The caller must leave four bytes from `at`; the "fewer than 8 bytes left" checks on both markers
// ensure this before each size read.
uint32_t Le32(std::string_view s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

platform::WaveFormat WaveLayout::Format() const {
  const uint8_t* b = formatBlock;
  platform::WaveFormat f;
  f.formatTag = Le16(b);
  f.channels = Le16(b + 2);
  // A 32-bit field is read as two 16-bit halves, low half first.
  f.samplesPerSec = static_cast<uint32_t>(Le16(b + 4) | Le16(b + 6) << 16);
  f.avgBytesPerSec = static_cast<uint32_t>(Le16(b + 8) | Le16(b + 10) << 16);
  f.blockAlign = Le16(b + 12);
  f.bitsPerSample = Le16(b + 14);
  // Only a block of at least 18 bytes holds cbSize; extraSize is clamped to the bytes kept. For
  // example, cbSize 200 with 146 bytes kept gives 128.
  if (formatSize >= kExtraOffset) {
    const size_t cbSize = Le16(b + kCbSizeOffset);
    f.extra = b + kExtraOffset;
    f.extraSize = std::min(cbSize, formatSize - kExtraOffset);
  }
  return f;
}

std::optional<WaveLayout> ParseWaveLayout(std::string_view file) {
  const size_t fmt = file.find("fmt ");
  if (fmt == std::string_view::npos || file.size() - fmt < 8) return std::nullopt;
  const uint32_t chunkSize = Le32(file, fmt + 4);
  if (chunkSize < kMinFormatChunk) return std::nullopt;
  const size_t chunkStart = fmt + 8;
  // A chunk that runs past the end of the file keeps only what is present, and never more than 146
  // bytes.
  const size_t present = std::min<size_t>(chunkSize, file.size() - chunkStart);
  WaveLayout layout;
  layout.formatSize = std::min(present, kFormatBlockSize);
  if (layout.formatSize < kMinFormatChunk) return std::nullopt;
  std::memcpy(layout.formatBlock, file.data() + chunkStart, layout.formatSize);
  // The search goes on after the whole chunk, kept or not.
  if (chunkSize > file.size() - chunkStart) return std::nullopt;
  const size_t data = file.find("data", chunkStart + chunkSize);
  if (data == std::string_view::npos || file.size() - data < 8) return std::nullopt;
  layout.dataSize = Le32(file, data + 4);
  if (layout.dataSize == 0 || layout.dataSize > kMaxSoundDataBytes) return std::nullopt;
  layout.dataOffset = data + 8;
  return layout;
}
