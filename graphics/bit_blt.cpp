// Source-copy rectangles into 24-bit bitmaps, converting every source depth,
// and solid rectangle fills.
#include "graphics/bit_blt.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/dib.h"

namespace {

// Writes one row of a source of any depth as 24-bit pixels.
void ConvertRow(const Dib& source, const uint8_t* row, int sx, int count, uint8_t* out) {
  const int depth = source.BitCount();
  const RgbQuad* palette = source.palette;
  auto putPalette = [&](int i, unsigned index) {
    const RgbQuad c = index < static_cast<unsigned>(source.paletteCount) ? palette[index] : RgbQuad{0, 0, 0, 0};
    out[i * 3 + 0] = c.rgbBlue;
    out[i * 3 + 1] = c.rgbGreen;
    out[i * 3 + 2] = c.rgbRed;
  };
  for (int i = 0; i < count; ++i) {
    const int x = sx + i;
    switch (depth) {
      case 1: putPalette(i, (row[x >> 3] >> (7 - (x & 7))) & 1); break;
      case 4: putPalette(i, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15); break;
      case 8: putPalette(i, row[x]); break;
      case 16: {
        const unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
        out[i * 3 + 0] = static_cast<uint8_t>((v & 31) * 255 / 31);
        out[i * 3 + 1] = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
        out[i * 3 + 2] = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
        break;
      }
      case 32: std::memcpy(out + i * 3, row + x * 4, 3); break;
      default: std::memset(out + i * 3, 0, 3); break;
    }
  }
}

}  // namespace

void BitBlt(Dib* target, int x, int y, int w, int h, const Dib* source, int sx, int sy) {
  if (target == nullptr || source == nullptr || !target->HasBitmap() || !source->HasBitmap()) return;
  if (target->BitCount() != 24) return;
  // Clip against the source, then the target, moving both origins together.
  if (sx < 0) { x -= sx; w += sx; sx = 0; }
  if (sy < 0) { y -= sy; h += sy; sy = 0; }
  if (x < 0) { sx -= x; w += x; x = 0; }
  if (y < 0) { sy -= y; h += y; y = 0; }
  w = std::min({w, source->width - sx, target->width - x});
  h = std::min({h, source->height - sy, target->height - y});
  if (w <= 0 || h <= 0) return;

  const bool sameDepth = source->BitCount() == 24;
  // Whole rows of two bitmaps with the same unpadded stride lie in one block
  // each (bottom-up: the last row first), so the rectangle is one copy, which
  // runs faster than a copy per row; memmove keeps a copy inside one bitmap right.
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  if (sameDepth && x == 0 && sx == 0 && w == target->width && w == source->width &&
      static_cast<size_t>(target->Stride()) == rowBytes && static_cast<size_t>(source->Stride()) == rowBytes) {
    std::memmove(target->RowFromTop(y + h - 1), source->RowFromTop(sy + h - 1), rowBytes * h);
    return;
  }
  // Rows of a copy inside one bitmap are taken in the order that never reads
  // a row already written.
  const bool upward = source == target && sy < y;
  static thread_local std::vector<uint8_t> scratch;
  for (int i = 0; i < h; ++i) {
    const int row = upward ? h - 1 - i : i;
    uint8_t* out = target->RowFromTop(y + row) + x * 3;
    const uint8_t* in = source->RowFromTop(sy + row);
    if (sameDepth) {
      std::memmove(out, in + sx * 3, rowBytes);
    } else {
      scratch.resize(static_cast<size_t>(w) * 3);
      ConvertRow(*source, in, sx, w, scratch.data());
      std::memcpy(out, scratch.data(), scratch.size());
    }
  }
}

void FillDibRect(Dib* target, int left, int top, int right, int bottom, uint32_t colorRef) {
  if (target == nullptr || !target->HasBitmap() || target->BitCount() != 24) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, target->width);
  bottom = std::min(bottom, target->height);
  if (left >= right || top >= bottom) return;
  const uint8_t b = static_cast<uint8_t>(colorRef >> 16), g = static_cast<uint8_t>(colorRef >> 8),
                r = static_cast<uint8_t>(colorRef);
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = target->RowFromTop(y) + left * 3;
    for (int x = left; x < right; ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
}
