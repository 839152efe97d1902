// The plain form of DrawSpriteRotated: every pixel of the bounding square,
// stepped in 16.16 and blended by table lookups, for checking the fast loop.
#pragma once

#include <algorithm>
#include <cmath>

#include "graphics/multiply_table.h"
#include "graphics/sprite.h"

namespace gfxtest {

// Visits each target pixel inside the square of radius r around (cx, cy), maps it back into the
// current cell through the inverse rotate-and-scale matrix in 16.16 fixed point, and blends the
// sample by multiplyTable lookups.
inline void ReferenceDrawRotated(const Sprite& s, Sprite* target, int cx, int cy, int xs, int ys, int angle,
                                 bool additive) {
  if (!s.HasImage() || xs == 0 || ys == 0 || s.transMode < 0 || s.transMode > 4) return;
  const bool palette = s.dib.BitCount() == 8;
  // 8-bit images have no mask half, so mode 1 draws nothing from them.
  if (palette && s.transMode == 1) return;
  const auto T = [](int a, int v) { return static_cast<int>(multiplyTable[a * 256 + v]); };
  // The angle is negated and taken modulo 360 before becoming radians, so -370 and -10 give the
  // same theta.
  const double theta = -(angle % 360) * 0.017453292519943278;
  // Each entry is scaled by 100 / scale: at xs 200 one target step moves half a source pixel,
  // 32768 in 16.16.
  const int64_t m11 = static_cast<int64_t>(100.0 / xs * std::cos(theta) * 65536);
  const int64_t m12 = static_cast<int64_t>(100.0 / xs * std::sin(theta) * 65536);
  const int64_t m21 = static_cast<int64_t>(-100.0 / ys * std::sin(theta) * 65536);
  const int64_t m22 = static_cast<int64_t>(100.0 / ys * std::cos(theta) * 65536);
  const int w = s.GetCellWidth(), h = s.dib.height;
  const int start = std::clamp(s.cell, 0, s.cellCount - 1) * s.GetCellPitch();
  const double fw = w * xs * 0.01, fh = h * ys * 0.01;
  // r is half the scaled diagonal; a 4 x 2 cell at 100 % gives int(0.5 * sqrt(20)) = 2.
  const int r = static_cast<int>(0.5 * std::sqrt(fw * fw + fh * fh));
  const int a = s.alpha == -1 ? 255 : std::clamp(s.alpha, 0, 255);
  const uint8_t* top = s.dib.RowFromTop(0);
  const int bpp = palette ? 1 : 3;
  // The key colour is row 0 of the current cell, at its left pixel or, in mode 4, its right one.
  const uint8_t* keyAt = top + (s.transMode == 4 ? start + w - 1 : start) * bpp;
  // 9999 matches no source index, so the first sample is always read.
  int64_t lastCol = 9999, lastRow = 9999;
  bool lastSkipped = true;
  int last[3] = {0, 0, 0};
  for (int y = std::max(0, cy - r); y < std::min(target->dib.height, cy + r); ++y) {
    for (int x = std::max(0, cx - r); x < std::min(target->GetCellWidth(), cx + r); ++x) {
      const int64_t u = (static_cast<int64_t>(w / 2) << 16) + m11 * (x - cx) + m12 * (y - cy);
      const int64_t v = (static_cast<int64_t>(h / 2) << 16) + m21 * (x - cx) + m22 * (y - cy);
      if (u < 0 || u >= (static_cast<int64_t>(w) << 16) || v < 0 || v >= (static_cast<int64_t>(h) << 16)) continue;
      uint8_t* out = target->dib.RowFromTop(y) + x * 3;
      const int64_t col = u >> 16, row = v >> 16;
      // The same source pixel as the last sample reuses the last result, or skips again after a
      // key; last is never reset, so this carries across rows.
      if (col == lastCol && row == lastRow) {
        if (!lastSkipped) out[0] = last[0], out[1] = last[1], out[2] = last[2];
        continue;
      }
      lastCol = col, lastRow = row;
      const uint8_t* p = s.dib.RowFromTop(static_cast<int>(row)) + (start + col) * bpp;
      bool isKey = false;
      int src[3];
      if (palette) {
        const int key = s.transMode == 2 ? s.keyIndex : keyAt[0];
        isKey = s.transMode != 3 && p[0] == key;
        const RgbQuad c = s.dib.palette[p[0]];
        src[0] = c.rgbBlue, src[1] = c.rgbGreen, src[2] = c.rgbRed;
      } else {
        if (s.transMode == 0 || s.transMode == 4) isKey = p[0] == keyAt[0] && p[1] == keyAt[1] && p[2] == keyAt[2];
        if (s.transMode == 2) isKey = p[0] == s.keyBlue && p[1] == s.keyGreen && p[2] == s.keyRed;
        src[0] = p[0], src[1] = p[1], src[2] = p[2];
      }
      if (isKey) {
        lastSkipped = true;
        continue;
      }
      lastSkipped = false;
      int weight = a;
      if (s.transMode == 1) {
        // The mask lies w pixels to the right on the same row; its blue byte 255 leaves the
        // target, 0 draws fully.
        const int m = p[w * 3];
        weight = a < 255 ? T(255 - m, a) : 255 - m;
      }
      for (int c = 0; c < 3; ++c) {
        // Additive adds the weighted source, saturating at 255; otherwise the source and target
        // are mixed by weight and 255 - weight.
        last[c] = additive ? std::min(255, out[c] + T(weight, src[c])) : T(weight, src[c]) + T(255 - weight, out[c]);
        out[c] = static_cast<uint8_t>(last[c]);
      }
    }
  }
}

}  // namespace gfxtest
