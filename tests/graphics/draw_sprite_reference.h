// The table reference of DrawSprite: every pixel by multiplyTable lookups in
// the plainest form, against which the row kernels are checked bit for bit.
#pragma once

#include <algorithm>

#include "core/main_window.h"
#include "graphics/multiply_table.h"
#include "graphics/sprite.h"

namespace gfxtest {

inline void ReferenceDrawSprite(Sprite& s, Sprite* target, const InclusiveRect* givenClip, int x, int y) {
  if (!s.HasImage() || !target->HasImage()) return;
  // T(a, v) reads the product table at row a, column v, so each weighting below is a single
  // lookup.
  const auto T = [](int a, int v) { return static_cast<int>(multiplyTable[a * 256 + v]); };
  // Without a given clip the whole target is used; the clip is then held inside both the screen
  // and the target, and its left and top are kept at 0 or above.
  InclusiveRect clip = givenClip ? *givenClip : InclusiveRect{0, 0, target->dib.width - 1, target->dib.height - 1};
  clip.right = std::min({clip.right, screenWidth - 1, target->dib.width - 1});
  clip.bottom = std::min({clip.bottom, screenHeight - 1, target->dib.height - 1});
  clip.left = std::max(clip.left, 0);
  clip.top = std::max(clip.top, 0);
  // The cell number is clamped into 0 .. cellCount - 1 and written back into the sprite itself.
  if (s.cell >= s.cellCount) s.cell = s.cellCount - 1;
  if (s.cell < 0) s.cell = 0;
  const int depth = s.dib.BitCount();
  if (depth != 24 && depth != 8) return;
  if (s.transMode == 1 && depth != 24) return;
  // The cell's columns begin at start, the cell number times the pitch; w pixels of each row are
  // drawn.
  const int w = s.GetCellWidth(), start = s.cell * s.GetCellPitch();
  const uint8_t* top = s.dib.RowFromTop(0);
  for (int sy = 0; sy < s.dib.height; ++sy) {
    for (int sx = 0; sx < w; ++sx) {
      const int tx = x + sx, ty = y + sy;
      if (tx < clip.left || ty < clip.top || tx > clip.right || ty > clip.bottom) continue;
      uint8_t* out = target->dib.RowFromTop(ty) + tx * 3;
      const uint8_t* row = s.dib.RowFromTop(sy);
      int src[3];
      bool isKey = false;
      if (depth == 8) {
        const int index = row[start + sx];
        const RgbQuad c = s.dib.palette[index];
        src[0] = c.rgbBlue, src[1] = c.rgbGreen, src[2] = c.rgbRed;
        // Mode 0 keys on the top row's first pixel, mode 4 on its last, mode 2 on the stored key.
        if (s.transMode == 0) isKey = index == top[0];
        if (s.transMode == 4) isKey = index == top[s.dib.width - 1];
        if (s.transMode == 2) isKey = index == s.keyIndex;
      } else {
        const uint8_t* p = row + (start + sx) * 3;
        src[0] = p[0], src[1] = p[1], src[2] = p[2];
        const uint8_t* k = s.transMode == 4 ? top + (s.dib.width - 1) * 3 : top;
        if (s.transMode == 0 || s.transMode == 4) isKey = p[0] == k[0] && p[1] == k[1] && p[2] == k[2];
        if (s.transMode == 2) isKey = p[0] == s.keyBlue && p[1] == s.keyGreen && p[2] == s.keyRed;
      }
      if (isKey) continue;
      const int a = std::clamp(s.alpha, 0, 255);
      // Mode 1 takes the mask from the blue byte w columns to the right, in the cell's other half.
      const int m = s.transMode == 1 ? row[(start + sx + w) * 3] : 0;
      for (int c = 0; c < 3; ++c) {
        int v;
        if (s.transMode == 1 && s.isTextSprite) {
          // Text sprites add the source onto the mask-weighted target, capped at 255.
          v = std::min(255, T(m, out[c]) + (s.alpha == -1 ? src[c] : T(a, src[c])));
        } else if (s.transMode == 1) {
          if (s.alpha == -1) {
            // With alpha -1 the mask splits the weight: m 255 keeps the target, m 0 copies the
            // source.
            v = T(m, out[c]) + T(255 - m, src[c]);
          } else {
            // The alpha is first scaled by the inverted mask, so masked-out pixels fade further.
            const int a2 = T(255 - m, a);
            v = T(a2, src[c]) + T(255 - a2, out[c]);
          }
        } else {
          v = s.alpha == -1 ? src[c] : T(a, src[c]) + T(255 - a, out[c]);
        }
        out[c] = static_cast<uint8_t>(v);
      }
    }
  }
}

}  // namespace gfxtest
