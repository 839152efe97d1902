// DrawSprite: the current cell of a sprite onto a 24-bit target at a position,
// clipped, in every transparency mode and opacity. Rows are reduced to the
// weighted-sum kernels; the per-pixel weights carry keys and masks.
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/multiply_table.h"
#include "graphics/sprite.h"
#include "shell/main_window.h"

namespace {

inline uint32_t Pixel24(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

// Scratch rows reused between calls so that drawing allocates nothing per frame.
struct RowScratch {
  std::vector<uint8_t> weights;
  std::vector<uint8_t> colours;
  uint8_t* Weights(size_t n) {
    if (weights.size() < n) weights.resize(n);
    return weights.data();
  }
  uint8_t* Colours(size_t n) {
    if (colours.size() < n) colours.resize(n);
    return colours.data();
  }
};
thread_local RowScratch scratch;

}  // namespace

void Sprite::DrawSprite(Sprite* target, const InclusiveRect* givenClip, int x, int y) {
  if (!HasImage() || target == nullptr || !target->HasImage() || target->dib.BitCount() != 24) return;
  const int targetWidth = target->dib.width, targetHeight = target->dib.height;
  InclusiveRect clip = givenClip ? *givenClip : InclusiveRect{0, 0, targetWidth - 1, targetHeight - 1};
  // Limited to the screen as the engine always was, and to the target so a
  // clip larger than a small target never writes past it.
  clip.right = std::min({clip.right, screenWidth - 1, targetWidth - 1});
  clip.bottom = std::min({clip.bottom, screenHeight - 1, targetHeight - 1});
  clip.left = std::max(clip.left, 0);
  clip.top = std::max(clip.top, 0);

  if (cell >= cellCount) cell = cellCount - 1;
  if (cell < 0) cell = 0;
  const int depth = dib.BitCount();
  if (depth != 24 && !(depth == 8 && dib.paletteCount == 256)) return;
  if (transMode == kTransColourAndMask && depth != 24) return;

  const int cellWidth = GetCellWidth();
  const int cellStart = cell * GetCellPitch();
  int srcX = 0, srcY = 0, width = cellWidth, height = dib.height;
  if (x < clip.left) srcX = clip.left - x, width -= srcX, x = clip.left;
  if (y < clip.top) srcY = clip.top - y, height -= srcY, y = clip.top;
  width = std::min(width, clip.right - x + 1);
  height = std::min(height, clip.bottom - y + 1);
  if (width <= 0 || height <= 0) return;

  // Opacity is kept as given but only 0..255 reach the table.
  const bool blended = alpha != -1;
  const int a = std::clamp(alpha, 0, 255);
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  const int mode = (transMode >= kTransKeyTopLeft && transMode <= kTransKeyTopRight) ? transMode : kTransOpaque;
  const bool keyed = mode == kTransKeyTopLeft || mode == kTransKeyTopRight || mode == kTransTagKey;

  if (depth == 8) {
    const uint8_t* topRow = dib.RowFromTop(0);
    int key = -1;
    if (mode == kTransKeyTopLeft) key = topRow[0];
    if (mode == kTransKeyTopRight) key = topRow[dib.width - 1];
    if (mode == kTransTagKey) key = keyIndex;
    const uint8_t opacity = blended ? static_cast<uint8_t>(a) : 255;
    if (!blended) {
      for (int row = 0; row < height; ++row) {
        PaletteCopyRow8(target->dib.RowFromTop(y + row) + x * 3, dib.RowFromTop(srcY + row) + cellStart + srcX, width,
                        reinterpret_cast<const uint8_t*>(dib.palette), keyed ? key : -1);
      }
      return;
    }
    // Four-byte stores, each overwriting the previous one's spare byte.
    uint8_t* colours = scratch.Colours(rowBytes + 1);
    uint8_t* weights = scratch.Weights(rowBytes + 1);
    for (int row = 0; row < height; ++row) {
      const uint8_t* in = dib.RowFromTop(srcY + row) + cellStart + srcX;
      uint8_t* out = target->dib.RowFromTop(y + row) + x * 3;
      for (int i = 0; i < width; ++i) {
        std::memcpy(colours + i * 3, &dib.palette[in[i]], 4);
        const uint32_t w = ((keyed && in[i] == key) ? 0u : opacity) * 0x01010101u;
        std::memcpy(weights + i * 3, &w, 4);
      }
      BlendRowWeighted(out, colours, out, weights, rowBytes);
    }
    return;
  }

  if (mode == kTransColourAndMask) {
    uint8_t* weights = scratch.Weights(rowBytes);
    for (int row = 0; row < height; ++row) {
      const uint8_t* in = dib.RowFromTop(srcY + row) + (cellStart + srcX) * 3;
      const uint8_t* mask = in + cellWidth * 3;
      uint8_t* out = target->dib.RowFromTop(y + row) + x * 3;
      if (isTextSprite) {
        MaskWeights(mask, width, weights);
        AddRowMasked(out, in, weights, rowBytes, blended ? a : 255);
      } else if (!blended) {
        // out = T[m][dst] + T[255-m][src]
        MaskWeights(mask, width, weights);
        BlendRowWeighted(out, out, in, weights, rowBytes);
      } else {
        // a' = T[255-m][a]; out = T[a'][src] + T[255-a'][dst]
        MaskOpacityWeights(mask, width, a, weights);
        BlendRowWeighted(out, in, out, weights, rowBytes);
      }
    }
    return;
  }

  if (keyed) {
    const uint8_t* topRow = dib.RowFromTop(0);
    uint32_t key = static_cast<uint32_t>(keyBlue & 255) | ((keyGreen & 255) << 8) | ((keyRed & 255) << 16);
    if (mode == kTransKeyTopLeft) key = Pixel24(topRow);
    if (mode == kTransKeyTopRight) key = Pixel24(topRow + (dib.width - 1) * 3);
    uint8_t* weights = scratch.Weights(rowBytes);
    for (int row = 0; row < height; ++row) {
      const uint8_t* in = dib.RowFromTop(srcY + row) + (cellStart + srcX) * 3;
      uint8_t* out = target->dib.RowFromTop(y + row) + x * 3;
      if (blended) {
        KeyWeights24(in, width, key, static_cast<uint8_t>(a), weights);
        BlendRowWeighted(out, in, out, weights, rowBytes);
      } else {
        KeyCopyRow24(out, in, width, key);
      }
    }
    return;
  }

  for (int row = 0; row < height; ++row) {
    const uint8_t* in = dib.RowFromTop(srcY + row) + (cellStart + srcX) * 3;
    uint8_t* out = target->dib.RowFromTop(y + row) + x * 3;
    if (blended) {
      BlendRowConstant(out, in, rowBytes, a);
    } else {
      std::memcpy(out, in, rowBytes);
    }
  }
}
