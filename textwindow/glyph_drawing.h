// The anti-aliased glyph path (three-times rendering, the 3 x 3 filter, the
// blend into the display, the text layer and the alpha map) and DrawTextString.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/sprite.h"
#include "textwindow/text_out.h"

// Font size, bold and shadow of one glyph draw.
struct GlyphMetrics {
  int32_t width;
  int32_t height;
  int32_t bold;
  int32_t shadow;
};

// The glyph font from the current settings, at three times the font size,
// into the glyph drawing context.
void CreateTextGlyphFont();
// Coverage (rows top-down, `width` a row) of the 3x-size ink at the top of
// `glyph`: 1 2 1 / 2 4 2 / 1 2 1 over the blue bytes, shifted right by 4.
void FilterGlyphCoverage(const Sprite& glyph, int width, int height, uint8_t* coverage);
// The pair drawn white on black at three times width x height through `dc`
// (from x `originX` of the 3x canvas; once more one pixel right when bold),
// then the 3 x 3 filter: `coverage` gets width x height bytes, rows top-down.
// The 3x canvas is kept between calls.
void RenderGlyphCoverage(const TextDc& dc, const char* pair, int width, int height, int originX, bool bold,
                         uint8_t* coverage);
// Draws the two bytes with the text metrics at (x, y) in 0xRRGGBB; copies the
// cell to the window when `present`.
void DrawGlyph(const char* pair, int x, int y, int32_t rgb, bool present);
// The same with other metrics and glyph font (DrawTextString, menus).
void DrawGlyphWith(const GlyphMetrics& metrics, const char* pair, int x, int y, int32_t rgb, bool present);
// One string at a grid (x, y >= 0) or pixel (-x, -y) position; returns the
// characters drawn in grid mode and advances x and y there.
int DrawTextString(const char* text, int* x, int* y, int32_t rgb);
// The same at exactly the pixel (px, py), which may be 0 or below (the
// menus' centred layouts): cells past the top or left edge are left out.
void DrawTextStringAt(const char* text, int px, int py, int32_t rgb);
// How many of the look-ahead's characters (pairs) kinsoku binds to the one
// before them: 0 with kinsoku off.
int KinsokuGlueCount(const char* lookAhead, int characters);
// The glue after text[from], the look-ahead being the double-byte characters
// that follow (at most 128), ruby readings left out.
int KinsokuGlueAfter(const char* text, size_t from);
// The glue after text[from] over at most 128 steps with ruby groups: bases
// are unbreakable, readings left out; `rubyState` is the group state at
// `from` (0 outside, 1 in a base, 2 in a reading).
int KinsokuGlueWithRuby(const char* text, size_t from, int rubyState);
