// DrawSprite: the current cell of a sprite onto a 24-bit target at a position,
// clipped, in every transparency mode and opacity. Each row goes to one row
// kernel, which reads keys and masks straight from the source; an 8-bit
// surface is drawn from the 24-bit picture of its colours it keeps.
#include <algorithm>
#include <cstring>

#include "core/main_window.h"
#include "graphics/kernels/blend_rows.h"
#include "graphics/kept_colours.h"
#include "graphics/multiply_table.h"
#include "graphics/sprite.h"

namespace {

inline uint32_t Pixel24(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

// Below this many pixels an 8-bit draw stays with the plain loop: building
// the channel tables, or a kept picture, would cost more than it saves.
constexpr int kPalettePlanesMinPixels = 256;

// An 8-bit surface of at most this many screens keeps a 24-bit picture of its
// colours (three bytes a pixel); larger ones are looked up at every draw.
constexpr int64_t kKeptColoursScreens = 4;

// The kept 24-bit picture of an 8-bit sprite for the key index (-1: none),
// made or brought up to date; null where the palette rows draw instead. The
// byte-permute palette rows are as fast as the 24-bit keyed rows, so at that
// level nothing is kept; below it the picture is made at the first draw large
// enough to gain from it and serves every draw after it.
const KeptColours* KeptColoursOf(Sprite& s, int key, int drawnPixels) {
  const int64_t screenPixels = int64_t{screenWidth} * screenHeight;
  if (BlendKernelsUseAvx512Vbmi() || int64_t{s.dib.width} * s.dib.height > kKeptColoursScreens * screenPixels) {
    s.keptColours.reset();
    return nullptr;
  }
  if (s.keptColours == nullptr && drawnPixels < kPalettePlanesMinPixels) return nullptr;
  if (s.keptColours == nullptr) s.keptColours = std::make_unique<KeptColours>();
  if (!s.keptColours->Update(s.dib, key)) {
    s.keptColours.reset();
    return nullptr;
  }
  return s.keptColours.get();
}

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
  // Cut in 64 bits, since a position from a damaged save may be any 32-bit
  // value; what is left lies inside the target and fits again.
  int64_t cutX = 0, cutY = 0, cutWidth = cellWidth, cutHeight = dib.height, atX = x, atY = y;
  if (atX < clip.left) cutX = clip.left - atX, cutWidth -= cutX, atX = clip.left;
  if (atY < clip.top) cutY = clip.top - atY, cutHeight -= cutY, atY = clip.top;
  cutWidth = std::min<int64_t>(cutWidth, clip.right - atX + 1);
  cutHeight = std::min<int64_t>(cutHeight, clip.bottom - atY + 1);
  if (cutWidth <= 0 || cutHeight <= 0) return;
  const int srcX = static_cast<int>(cutX), srcY = static_cast<int>(cutY);
  const int width = static_cast<int>(cutWidth), height = static_cast<int>(cutHeight);
  x = static_cast<int>(atX);
  y = static_cast<int>(atY);

  // Opacity is kept as given but only 0..255 reach the table.
  const bool blended = alpha != -1;
  const int a = std::clamp(alpha, 0, 255);
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  const int mode = (transMode >= kTransKeyTopLeft && transMode <= kTransKeyTopRight) ? transMode : kTransOpaque;
  const bool keyed = mode == kTransKeyTopLeft || mode == kTransKeyTopRight || mode == kTransTagKey;

  const auto keyedRowsFrom = [&](const Dib& from) {
    return KeyedRows{target->dib.RowFromTop(y) + x * 3, -static_cast<ptrdiff_t>(target->dib.Stride()),
                     from.RowFromTop(srcY) + (cellStart + srcX) * 3, -static_cast<ptrdiff_t>(from.Stride()),
                     static_cast<size_t>(width), static_cast<size_t>(height)};
  };
  const Dib* source = &dib;
  uint32_t key = kNoKey24;
  if (depth == 8) {
    const uint8_t* topRow = dib.RowFromTop(0);
    int keyIndexDrawn = -1;
    if (mode == kTransKeyTopLeft) keyIndexDrawn = topRow[0];
    if (mode == kTransKeyTopRight) keyIndexDrawn = topRow[dib.width - 1];
    if (mode == kTransTagKey) keyIndexDrawn = keyIndex;
    const KeptColours* kept = KeptColoursOf(*this, keyIndexDrawn, width * height);
    if (kept == nullptr) {
      const uint8_t* palette = reinterpret_cast<const uint8_t*>(dib.palette);
      // The channel tables pay off only over enough pixels.
      PalettePlanes planes;
      const bool usePlanes = BlendKernelsUseAvx2() && width * height >= kPalettePlanesMinPixels;
      if (usePlanes) BuildPalettePlanes(palette, &planes);
      for (int row = 0; row < height; ++row) {
        const uint8_t* in = dib.RowFromTop(srcY + row) + cellStart + srcX;
        uint8_t* out = target->dib.RowFromTop(y + row) + x * 3;
        if (blended) {
          PaletteBlendRow8(out, in, width, palette, usePlanes ? &planes : nullptr, keyIndexDrawn, a);
        } else {
          PaletteCopyRow8(out, in, width, palette, usePlanes ? &planes : nullptr, keyIndexDrawn);
        }
      }
      return;
    }
    // The kept picture has the surface's layout at 24 bits, and is drawn as one.
    source = &kept->Colours();
    key = kept->KeyColour();
    if (kept->KeyByte() >= 0) {
      const uint8_t v = static_cast<uint8_t>(kept->KeyByte());
      if (blended) {
        ByteKeyBlendRows24(keyedRowsFrom(*source), v, a);
      } else {
        ByteKeyCopyRows24(keyedRowsFrom(*source), v);
      }
      return;
    }
  } else if (mode == kTransColourAndMask) {
    // Rows run up in memory from the top row; the mask half follows the colour half.
    const uint8_t* in = dib.RowFromTop(srcY) + (cellStart + srcX) * 3;
    const MaskedRows rows{target->dib.RowFromTop(y) + x * 3,
                          -static_cast<ptrdiff_t>(target->dib.Stride()),
                          in,
                          in + cellWidth * 3,
                          -static_cast<ptrdiff_t>(dib.Stride()),
                          static_cast<size_t>(width),
                          static_cast<size_t>(height)};
    if (isTextSprite) {
      AddTextRows(rows, blended ? a : 255);
    } else {
      // a' = T[255-m][a]; out = T[a'][src] + T[255-a'][dst]; unset opacity
      // (a = 255) gives T[m][dst] + T[255-m][src].
      BlendRowsByMask(rows, blended ? a : 255);
    }
    return;
  } else if (keyed) {
    const uint8_t* topRow = dib.RowFromTop(0);
    key = static_cast<uint32_t>(keyBlue & 255) | ((keyGreen & 255) << 8) | ((keyRed & 255) << 16);
    if (mode == kTransKeyTopLeft) key = Pixel24(topRow);
    if (mode == kTransKeyTopRight) key = Pixel24(topRow + (dib.width - 1) * 3);
  }

  if (key != kNoKey24) {
    if (blended) {
      KeyBlendRows24(keyedRowsFrom(*source), key, a);
    } else {
      KeyCopyRows24(keyedRowsFrom(*source), key);
    }
    return;
  }

  // Whole rows without padding on both sides lie in one block: the bottom-up
  // rows of the rectangle are one copy.
  if (!blended && rowBytes == static_cast<size_t>(source->Stride()) &&
      rowBytes == static_cast<size_t>(target->dib.Stride()) && height > 0) {
    std::memcpy(target->dib.RowFromTop(y + height - 1), source->RowFromTop(srcY + height - 1), rowBytes * height);
    return;
  }
  for (int row = 0; row < height; ++row) {
    const uint8_t* in = source->RowFromTop(srcY + row) + (cellStart + srcX) * 3;
    uint8_t* out = target->dib.RowFromTop(y + row) + x * 3;
    if (blended) {
      BlendRowConstant(out, in, rowBytes, a);
    } else {
      std::memcpy(out, in, rowBytes);
    }
  }
}
