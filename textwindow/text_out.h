// The engine's TextOut on a Sprite: a device-context state (font, text colour,
// background mode and colour) and the string draw every glyph path shares.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "graphics/sprite.h"
#include "platform/glyph_rasterizer.h"

// A font as CreateFont gives it: the request and the rasteriser's font. Fonts
// are kept for the life of the process (a game uses a handful), so their
// glyph caches survive from one display text to the next.
struct GlyphFont {
  platform::FontRequest request;
  platform::RasterFont* raster = nullptr;
  bool vertical = false;
  // Filtered coverage of the glyphs drawn with this font, by character and
  // output size: drawing a glyph again only blends.
  std::unordered_map<uint64_t, std::vector<uint8_t>> coverage;
};

// Face "@..." or escapement -900 writes downward. Never fails.
GlyphFont* CreateGlyphFont(int32_t height, int32_t width, int32_t weight, bool vertical, const char* face);
// Drops every kept font (a test installs another rasteriser).
void ReleaseGlyphFonts();

enum class BackgroundMode : uint8_t { kOpaque, kTransparent };

struct TextDc {
  GlyphFont* font = nullptr;
  uint32_t textColor = 0xFFFFFF;  // 0xRRGGBB
  BackgroundMode backgroundMode = BackgroundMode::kOpaque;
  uint32_t backgroundColor = 0x000000;
};

// Draws `count` bytes of Shift-JIS text with the top-left (vertical: top-right)
// reference point at (x, y). In opaque mode the whole advance box is filled
// with the background colour first, so a second draw erases the first one
// where they overlap. Writes outside the target are dropped.
void TextOutA(Sprite& target, const TextDc& dc, int x, int y, const char* bytes, int count);

// One byte a pixel, rows top-down: the blue channel of a 24-bit target.
struct ByteCanvas {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
};
// TextOutA on a byte canvas: every byte is the blue byte TextOutA would write.
void TextOutBytes(ByteCanvas& target, const TextDc& dc, int x, int y, const char* bytes, int count);
