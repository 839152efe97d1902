// Text sprites: a row of glyphs built into a sprite of colour-and-mask cells,
// one cell per colour, and the sprite font that text and string sprites share.
#pragma once

#include <cstdint>

#include "graphics/sprite.h"
#include "platform/ombrel_plugin_abi.h"

constexpr int kSpriteFontFaceSize = 256;
// Largest cell side a text sprite gets; a larger request is cut to it.
constexpr int kMaxTextSpriteCell = 8192;

struct SpriteFont {
  char face[kSpriteFontFaceSize] = {};
  int32_t width = -1;  // -1: no sprite font, the text window's font is used
  int32_t height = 0;
  int32_t pitchX = 0;
  int32_t pitchY = 0;
  int32_t bold = 0;
  int32_t shadow = 0;
};
extern SpriteFont spriteFont;
// The `Font` entry of the font plug-in `dllfont` bound last; null: none, and
// glyph type 3 draws as type 0.
extern OmbrFontProc fontPluginEntry;

// The pixels of a sprite's first cell, rows from the top; writes outside the
// cell get null and are dropped.
struct CellPixels {
  Sprite& image;
  int width, height;
  uint8_t* At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return image.dib.RowFromTop(y) + static_cast<size_t>(x) * 3;
  }
};

// `colours` holds up to 11 0xRRGGBB values, ended by -1 when fewer.
void BuildTextSpriteSized(Sprite* sprite, const int32_t* colours, const char* text, int width, int height, int pitch,
                          int glyphType);
void BuildTextSpriteDefault(Sprite* sprite, const int32_t* colours, const char* text, int glyphType,
                            int useSpriteFont);
// One row of glyphs into the first cell of `sprite`. Colour -1 fills the cell
// white and draws in black (the mask); any other 0xRRGGBB draws in that colour.
void RenderTextSpriteGlyphs(Sprite& sprite, const char* text, int32_t colour, int32_t fontWidth, int32_t fontHeight,
                            int32_t pitchX, int32_t pitchY, int32_t bold, int32_t shadow, const char* face,
                            int glyphType);
void RenderTextSpriteWithFont(Sprite& sprite, const char* text, int32_t colour, int glyphType, int useSpriteFont);

// One cell of a string sprite laid out with the text window's settings:
// white with the glyphs opaque for the mask, else the colour with its glyphs.
void RenderStringSpriteCell(Sprite& target, const char* text, int32_t colour, int maskFlag);

// The loader's builders and the `spfont` reset at a full start.
void BindTextSpriteSeams();
// A full start: the sprite font back to its defaults.
void ApplySpriteFontFullStartDefaults();
