// Row kernels of the message window's glyph blend: one row of filtered
// coverage (or a glyph's rows) into the display and the text layer, in one
// pass. Portable, AVX2 and AVX-512 forms are chosen at run time (following
// LimitBlendKernels); every form gives the scalar reference's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/multiply_table.h"

// `display` and `layer` hold `pixels` 24-bit pixels, `coverage` one weight c
// a pixel; rgb is 0xRRGGBB. With `nearShadow` every pixel but the first is
// first darkened by its left neighbour's weight: d = T[255 - c(left)][d].
// Then, per channel with colour k: layer = T[c][k], d = min(255, T[255 - c][d] + layer).
void BlendGlyphRow(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels, uint32_t rgb,
                   bool nearShadow);

// A glyph's rows in the display, the text layer and its coverage: row r of
// each is r strides on from the first (a stride below 0 for bottom-up images).
struct GlyphRows {
  uint8_t* display;
  ptrdiff_t displayStride;
  uint8_t* layer;
  ptrdiff_t layerStride;
  const uint8_t* coverage;
  ptrdiff_t coverageStride;
  size_t pixels;
  size_t rows;
  // With the shadow, the display pixel after each row's end is darkened by
  // the row's last weight too, as the next pixel would be (d = T[255 - c][d]).
  bool shadeAfter = false;
};

// BlendGlyphRow on every row, with the form and its colour set up once.
void BlendGlyphRows(const GlyphRows& rows, uint32_t rgb, bool nearShadow);

// One display pixel darkened by weight a: d = T[255 - a][d].
inline void DarkenGlyphPixel(uint8_t* p, uint32_t a) {
  const uint32_t keep = 255 - a;
  p[0] = static_cast<uint8_t>(MulDiv255(p[0], keep));
  p[1] = static_cast<uint8_t>(MulDiv255(p[1], keep));
  p[2] = static_cast<uint8_t>(MulDiv255(p[2], keep));
}

// BlendGlyphRow one byte at a time: the reference of the other forms.
void BlendGlyphRowReference(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels,
                            uint32_t rgb, bool nearShadow);
