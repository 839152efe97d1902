// Ruby readings: the glyph size they use and the draw of one reading spread
// over the width of its base.
#pragma once

#include <cstdint>

#include "graphics/sprite.h"

// (fontWidth / 2, fontHeight / 2) while rubyWidth is -1, else the set size.
void RubyGlyphSize(int* width, int* height);
// The reading for a base whose first cell is at (x, y), always bold; with
// `intoLayer` it also goes into the text layer and the alpha map.
void DrawRubyText(int x, int y, const char* reading, int intoLayer, int32_t rgb);
// The same reading drawn into the first cell (cellWidth wide) of a string
// sprite at positions relative to the cell, without showing anything.
void DrawRubyTextToCell(Sprite& target, int cellWidth, int x, int y, const char* reading, int32_t rgb);
