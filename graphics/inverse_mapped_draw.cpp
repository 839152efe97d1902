// Nearest-neighbour inverse mapping with the engine's reuse rule: a target
// pixel that samples the same source pixel as the previous one gets the
// previous result again, so magnified sprites cost little per pixel.
#include "graphics/inverse_mapped_draw.h"

#include <algorithm>

#include "graphics/multiply_table.h"
#include "graphics/sprite.h"

namespace {

constexpr int64_t kNoPosition = 9999;

template <bool kPalette, bool kAdditive>
void RunLoop(const Sprite& source, Sprite* target, const InverseMappedDraw& d) {
  const Dib& dib = source.dib;
  const int height = dib.height;
  const int64_t uLimit = static_cast<int64_t>(d.cellWidth) << 16;
  const int64_t vLimit = static_cast<int64_t>(height) << 16;
  const bool keyed = d.mode == kTransKeyTopLeft || d.mode == kTransKeyTopRight || d.mode == kTransTagKey;
  const bool masked = d.mode == kTransColourAndMask;

  uint32_t key = 0;
  const uint8_t* topRow = dib.RowFromTop(0);
  if constexpr (kPalette) {
    key = static_cast<uint32_t>(source.keyIndex);
    if (d.mode == kTransKeyTopLeft) key = topRow[d.cellStart];
    if (d.mode == kTransKeyTopRight) key = topRow[d.cellStart + d.cellWidth - 1];
  } else {
    const uint8_t* k = topRow + d.cellStart * 3;
    if (d.mode == kTransKeyTopRight) k = topRow + (d.cellStart + d.cellWidth - 1) * 3;
    key = k[0] | (k[1] << 8) | (k[2] << 16);
    if (d.mode == kTransTagKey) {
      key = (source.keyBlue & 255) | ((source.keyGreen & 255) << 8) | ((source.keyRed & 255) << 16);
    }
  }

  const uint8_t* opacityRow = multiplyTable + (d.opacity << 8);
  int64_t lastCol = kNoPosition, lastRow = kNoPosition;
  bool lastSkipped = true;
  uint8_t last[3] = {0, 0, 0};

  int64_t uRow = (static_cast<int64_t>(d.cellWidth / 2) << 16) + d.uPerX * (d.left - d.centreX) +
                 d.uPerY * (d.top - d.centreY);
  int64_t vRow = (static_cast<int64_t>(height / 2) << 16) + d.vPerX * (d.left - d.centreX) +
                 d.vPerY * (d.top - d.centreY);
  for (int y = d.top; y < d.bottom; ++y, uRow += d.uPerY, vRow += d.vPerY) {
    uint8_t* out = target->dib.RowFromTop(y) + d.left * 3;
    int64_t u = uRow, v = vRow;
    for (int x = d.left; x < d.right; ++x, u += d.uPerX, v += d.vPerX, out += 3) {
      if (u < 0 || u >= uLimit || v < 0 || v >= vLimit) continue;
      const int64_t col = u >> 16, row = v >> 16;
      if (col == lastCol && row == lastRow) {
        if (!lastSkipped) out[0] = last[0], out[1] = last[1], out[2] = last[2];
        continue;
      }
      lastCol = col;
      lastRow = row;
      const uint8_t* rowBits = dib.RowFromTop(static_cast<int>(row));
      const int sx = d.cellStart + static_cast<int>(col);
      uint8_t s[3];
      int weight = d.opacity;
      if constexpr (kPalette) {
        const uint8_t index = rowBits[sx];
        if (keyed && index == key) {
          lastSkipped = true;
          continue;
        }
        const RgbQuad c = dib.palette[index];
        s[0] = c.rgbBlue, s[1] = c.rgbGreen, s[2] = c.rgbRed;
      } else {
        const uint8_t* p = rowBits + sx * 3;
        if (keyed && static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) == key) {
          lastSkipped = true;
          continue;
        }
        s[0] = p[0], s[1] = p[1], s[2] = p[2];
        if (masked) {
          const int m = p[d.cellWidth * 3];
          weight = d.opacity < 255 ? opacityRow[255 - m] : 255 - m;
        }
      }
      const uint8_t* weightRow = multiplyTable + (weight << 8);
      const uint8_t* restRow = multiplyTable + ((255 - weight) << 8);
      for (int c = 0; c < 3; ++c) {
        if constexpr (kAdditive) {
          last[c] = static_cast<uint8_t>(std::min(255, out[c] + weightRow[s[c]]));
        } else {
          last[c] = static_cast<uint8_t>(weightRow[s[c]] + restRow[out[c]]);
        }
        out[c] = last[c];
      }
      lastSkipped = false;
    }
  }
}

}  // namespace

void RunInverseMappedDraw(const Sprite& source, Sprite* target, const InverseMappedDraw& draw) {
  if (draw.left >= draw.right || draw.top >= draw.bottom || draw.cellWidth <= 0) return;
  const bool palette = source.dib.BitCount() == 8;
  if (palette && draw.mode == kTransColourAndMask) return;
  if (palette) {
    draw.additive ? RunLoop<true, true>(source, target, draw) : RunLoop<true, false>(source, target, draw);
  } else {
    draw.additive ? RunLoop<false, true>(source, target, draw) : RunLoop<false, false>(source, target, draw);
  }
}
