// Cursor files: a directory of images, each a BMP without its file header
// whose height counts the colour rows and the AND mask rows together.
#include "app/cursor_file.h"

#include <algorithm>

namespace {

// This is the largest width accepted. The stored height is checked against twice this value,
// because it counts the colour rows and the mask rows together.
constexpr int kMaxCursorSide = 256;

// Reads a little-endian 16-bit value; for example, bytes 0x34 0x12 give 0x1234. Each byte passes
// through uint8_t so a signed char never sign-extends. There is no bounds check, so callers must
// keep at + 1 inside the view.
uint32_t Read16(std::string_view b, size_t at) {
  return static_cast<uint8_t>(b[at]) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8);
}

uint32_t Read32(std::string_view b, size_t at) { return Read16(b, at) | (Read16(b, at + 2) << 16); }

// Each row is padded to a multiple of 4 bytes. For example, width 10 at 4 bits is 40 bits; (40 +
// 31) / 32 = 2 words, which is 8 bytes.
size_t RowBytes(int width, int bits) { return ((static_cast<size_t>(width) * bits + 31) / 32) * 4; }

}  // namespace

std::optional<CursorPicture> ParseCursorFile(std::string_view bytes) {
  // The minimum is a 6-byte directory header plus one 16-byte entry. Only the first entry is ever
  // read.
  if (bytes.size() < 6 + 16) return std::nullopt;
  uint32_t kind = Read16(bytes, 2);
  if (Read16(bytes, 0) != 0 || (kind != 1 && kind != 2) || Read16(bytes, 4) == 0) return std::nullopt;
  CursorPicture picture;
  // Icons carry planes and bit count where cursors carry the hot spot.
  picture.hotX = kind == 2 ? static_cast<int>(Read16(bytes, 10)) : 0;
  picture.hotY = kind == 2 ? static_cast<int>(Read16(bytes, 12)) : 0;
  uint32_t size = Read32(bytes, 14);
  uint32_t offset = Read32(bytes, 18);
  // The test is size > bytes.size() - offset rather than offset + size > bytes.size(), so a huge
  // size cannot wrap around. The subtraction is reached only once offset is known not to exceed
  // bytes.size().
  if (offset > bytes.size() || size > bytes.size() - offset || size < 40) return std::nullopt;
  std::string_view image = bytes.substr(offset, size);
  if (image.substr(0, 4) == "\x89PNG") return std::nullopt;
  uint32_t headerSize = Read32(image, 0);
  int width = static_cast<int32_t>(Read32(image, 4));
  int doubledHeight = static_cast<int32_t>(Read32(image, 8));
  int bits = static_cast<int>(Read16(image, 14));
  // The 32-bit field at offset 16 is the BMP compression field, and only 0 (uncompressed) is
  // accepted.
  if (headerSize < 40 || headerSize > image.size() || Read32(image, 16) != 0) return std::nullopt;
  if (width <= 0 || width > kMaxCursorSide || doubledHeight <= 0 || doubledHeight > 2 * kMaxCursorSide)
    return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  int height = doubledHeight / 2;
  if (height == 0) return std::nullopt;
  // The palette count comes from the colours-used field at offset 32, or is 2^bits when that field
  // is 0. For example, 1 bit gives 2 entries and 8 bits gives 256. Images of 24 and 32 bits have
  // no palette.
  size_t paletteCount = bits <= 8 ? (Read32(image, 32) ? Read32(image, 32) : (1u << bits)) : 0;
  if (paletteCount > 256) return std::nullopt;
  size_t paletteAt = headerSize;
  size_t colourAt = paletteAt + paletteCount * 4;
  size_t colourRow = RowBytes(width, bits);
  size_t maskAt = colourAt + colourRow * height;
  size_t maskRow = RowBytes(width, 1);
  // For example, take a 32x32 image at 1 bit with a 40-byte header. The palette is 2 entries of 4
  // bytes, so colour data starts at 48. Colour rows are 4 bytes each, so the mask starts at 48 +
  // 128 = 176, and the image must be at least 176 + 128 = 304 bytes.
  if (maskAt + maskRow * height > image.size()) return std::nullopt;

  picture.width = width;
  picture.height = height;
  picture.bgra.resize(static_cast<size_t>(width) * height);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up.
    size_t row = colourAt + colourRow * (height - 1 - y);
    size_t mask = maskAt + maskRow * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      if (bits == 32) {
        pixel = Read32(image, row + x * 4);
        anyAlpha |= (pixel >> 24) != 0;
      } else if (bits == 24) {
        pixel = static_cast<uint8_t>(image[row + x * 3]) | (static_cast<uint32_t>(static_cast<uint8_t>(image[row + x * 3 + 1])) << 8) |
                (static_cast<uint32_t>(static_cast<uint8_t>(image[row + x * 3 + 2])) << 16);
      } else {
        size_t bitPos = static_cast<size_t>(x) * bits;
        uint32_t byte = static_cast<uint8_t>(image[row + bitPos / 8]);
        // Pixels are packed from the most significant bit. For example, at 4 bits, x = 3 gives
        // bitPos 12: byte 1, shift 8 - 4 - 4 = 0, which is the low nibble.
        uint32_t index = (byte >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
        // An index past the palette leaves the pixel at 0, which is black.
        if (index < paletteCount) pixel = Read32(image, paletteAt + index * 4) & 0xFFFFFF;
      }
      // A mask bit of 1 means transparent. Mask bits are read most significant bit first, one bit
      // per pixel.
      bool transparent = (static_cast<uint8_t>(image[mask + x / 8]) >> (7 - x % 8)) & 1;
      if (bits != 32) pixel = (pixel & 0xFFFFFF) | (transparent ? 0 : 0xFF000000u);
      else if (transparent) pixel &= 0x00FFFFFF;
      picture.bgra[static_cast<size_t>(y) * width + x] = pixel;
    }
  }
  // A 32-bit image without any alpha relies on its mask alone.
  if (bits == 32 && !anyAlpha) {
    for (int y = 0; y < height; ++y) {
      size_t mask = maskAt + maskRow * (height - 1 - y);
      for (int x = 0; x < width; ++x) {
        bool transparent = (static_cast<uint8_t>(image[mask + x / 8]) >> (7 - x % 8)) & 1;
        uint32_t& p = picture.bgra[static_cast<size_t>(y) * width + x];
        p = (p & 0xFFFFFF) | (transparent ? 0 : 0xFF000000u);
      }
    }
  }
  // The hot spot is clamped into the picture. Icons always have it at 0,0, and an out-of-range
  // cursor hot spot is pulled to the nearest edge.
  picture.hotX = std::clamp(picture.hotX, 0, width - 1);
  picture.hotY = std::clamp(picture.hotY, 0, height - 1);
  return picture;
}
