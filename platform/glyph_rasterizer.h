// The glyph rasteriser: turns one character of a requested font into binary
// ink, as the engine's own TextOut emulation on a Sprite needs it. The engine
// never measures text; every position comes from the requested cell size.
//
// The real rasteriser (FreeType, fontconfig, HarfBuzz, iconv CP932) serves
// both backends. Tests of engine arithmetic install a fake through
// `glyphRasterizer`; nothing else in the engine knows which one runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A font as the engine asks for it, in the terms of a Windows font request.
struct FontRequest {
  std::string face;         // Shift-JIS bytes; a leading '@' asks for vertical writing
  int32_t height = 0;       // the cell height in pixels (ascent + descent), not the em; 0 = 16
  int32_t width = 0;        // advance of a one-byte character (two-byte: 2 x width); 0 = the face's aspect
  int32_t weight = 0;       // 700 and above draws bold; 0, 100 and 400 draw regular
  int32_t escapement = 0;   // 0, or -900 for vertical writing (either this or the '@' suffices)
  int32_t charset = 128;    // 128 Shift-JIS, 1 the default character set
};

struct RasterFont;  // owned by the rasteriser that created it

// The ink of one character. Pixels are 0 or 255, rows top-down. Offsets are
// from the point given to TextOut: a horizontal font's cell top-left corner,
// a vertical font's cell top-right corner (its cell is [x - height, x) x
// [y, y + advance)).
struct GlyphInk {
  int32_t advance = 0;  // pen movement: rightward for horizontal, downward for vertical
  int32_t left = 0;     // ink box, relative to the reference point
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  const uint8_t* bits = nullptr;  // valid until the font is destroyed; null when there is no ink
};

struct GlyphRasterizer {
  // Never fails: an unknown face falls back to a Japanese face.
  RasterFont* (*createFont)(const FontRequest& request);
  void (*destroyFont)(RasterFont* font);
  // `code` is a one-byte character (below 0x100) or lead << 8 | trail; a
  // code above 0xFF whose high byte is no lead byte is two one-byte
  // characters sharing one cell (advance 2 x width). Never null; an unmapped
  // code has no ink but still advances. Sizes beyond 1024 px are drawn at 1024.
  // Ink never leaves the character's cell.
  const GlyphInk* (*renderGlyph)(RasterFont* font, uint16_t code);
  // The installed faces that draw Shift-JIS text at a fixed pitch, named in
  // Shift-JIS (for the font menu).
  std::vector<std::string> (*listFixedPitchFaces)();
};

// The rasteriser in use: the real one unless a test installed another.
extern GlyphRasterizer glyphRasterizer;

// The real rasteriser, for a test to put back after installing a fake.
GlyphRasterizer RealGlyphRasterizer();

// Forgets every glyph the real rasteriser drew (benchmarks of the first
// draw). Ink returned before is no longer valid.
void DropGlyphCaches();

}  // namespace platform
