// Ruby readings: the glyph size they use and the draw of one reading spread
// over the width of its base.
#pragma once

#include <cstdint>

// (fontWidth / 2, fontHeight / 2) while rubyWidth is -1, else the set size.
void RubyGlyphSize(int* width, int* height);
// The reading for a base whose first cell is at (x, y), always bold; with
// `intoLayer` it also goes into the text layer and the alpha map.
void DrawRubyText(int x, int y, const char* reading, int intoLayer, int32_t rgb);
