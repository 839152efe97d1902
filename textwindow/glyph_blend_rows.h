// Row kernels of the message window's glyph blend: one row of filtered
// coverage (or a glyph's rows) into the display and the text layer, in one
// pass. Portable, AVX2 and AVX-512 forms are chosen at run time (following
// LimitBlendKernels); every form gives the scalar reference's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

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
};

// BlendGlyphRow on every row, with the form and its colour set up once.
void BlendGlyphRows(const GlyphRows& rows, uint32_t rgb, bool nearShadow);

// BlendGlyphRow one byte at a time: the reference of the other forms.
void BlendGlyphRowReference(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels,
                            uint32_t rgb, bool nearShadow);
