// IsImageTransparentAt: the button hit test, answering whether a point of the
// current cell is transparent under the sprite's mode.
#include <algorithm>

#include "graphics/sprite.h"

namespace {
// Mask blues above this count as the transparent part of a button.
constexpr int kMaskTransparentAbove = 240;
}

int Sprite::IsImageTransparentAt(int x, int y) const {
  if (!HasImage()) return 0;
  const int depth = dib.BitCount();
  if (depth != 24 && !(depth == 8 && dib.paletteCount == 256)) return 0;
  if (transMode == kTransOpaque) return 0;
  // A point outside the cell cannot hit it.
  if (x < 0 || y < 0 || x >= GetCellWidth() || y >= dib.height) return 1;
  const int pitch = GetCellPitch();
  const int cellStart = std::clamp(cell, 0, std::max(cellCount - 1, 0)) * pitch;
  const uint8_t* row = dib.RowFromTop(y);
  if (transMode == kTransColourAndMask) {
    if (depth != 24) return 0;
    return row[(cellStart + pitch / 2 + x) * 3] > kMaskTransparentAbove ? 1 : 0;
  }
  if (transMode != kTransKeyTopLeft && transMode != kTransKeyTopRight && transMode != kTransTagKey) return 0;
  const uint8_t* topRow = dib.RowFromTop(0);
  const int keyColumn = transMode == kTransKeyTopRight ? dib.width - 1 : 0;
  if (depth == 8) {
    const int key = transMode == kTransTagKey ? keyIndex : topRow[keyColumn];
    return row[cellStart + x] == key ? 1 : 0;
  }
  const uint8_t* p = row + (cellStart + x) * 3;
  if (transMode == kTransTagKey) {
    return (p[0] == (keyBlue & 255) && p[1] == (keyGreen & 255) && p[2] == (keyRed & 255)) ? 1 : 0;
  }
  const uint8_t* k = topRow + keyColumn * 3;
  return (p[0] == k[0] && p[1] == k[1] && p[2] == k[2]) ? 1 : 0;
}
