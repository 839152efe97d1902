// Bar and number overlays the compositor draws over the sprites, and the
// recolouring of a sprite's key colour with a vertical gradient.
#pragma once

#include <cstdint>

#include "core/inclusive_rect.h"
#include "platform/glyph_rasterizer.h"

class Sprite;

constexpr int kOverlayCount = 100;
constexpr int32_t kOverlayFree = -1;  // an x of -1 marks a free slot

// Seven parallel tables, one entry per bar number.
struct BarOverlays {
  int32_t x[kOverlayCount];
  int32_t y[kOverlayCount];
  int32_t width[kOverlayCount];
  int32_t height[kOverlayCount];
  int32_t value[kOverlayCount];
  int32_t max[kOverlayCount];
  int32_t colour[kOverlayCount];  // 0xRRGGBB
};
// Six parallel tables, one entry per number slot.
struct NumberOverlays {
  int32_t x[kOverlayCount];
  int32_t y[kOverlayCount];
  int32_t digitWidth[kOverlayCount];
  int32_t height[kOverlayCount];
  int32_t value[kOverlayCount];
  int32_t colour[kOverlayCount];  // 0xRRGGBB
};
extern BarOverlays barOverlays;
extern NumberOverlays numberOverlays;

// Every slot of both tables free (at start and at every reset).
void ClearBarOverlays();
void ClearNumberOverlays();

// The composed rectangle `rect` has its right and bottom edges excluded;
// both draw into newSurface.
void DrawBarOverlays(const InclusiveRect& rect);
void DrawNumberOverlays(const InclusiveRect& rect);

// The font a number of cell digitWidth x height is rendered in: three times
// the cell, so that the 3 x 3 filter gives 17 levels of coverage.
platform::FontRequest NumberOverlayFont(int digitWidth, int height);
// Coverage of output pixel (c, r) from a 3x-size rendering whose blue bytes
// are the ink: the 1-2-1 / 2-4-2 / 1-2-1 block at (3c, 3r) over 16; pixels
// outside the rendering count as no ink.
int NumberCoverage(const Sprite& rendering, int c, int r);

// `sp_rgb_gradation`: the key-coloured pixels of the target's first cell get
// a colour running from (r1, g1, b1) on the first row holding the key to
// (r2, g2, b2) on the last; their mask pixels, a cell width to the right,
// get maskValue.
void ApplySpriteRgbGradation(Sprite* target, int r1, int g1, int b1, int r2, int g2, int b2, int keyR, int keyG,
                             int keyB, int maskValue);
