// Ruby readings: the glyph size they use and the draw of one reading spread
// over the width of its base.
#pragma once

#include <cstdint>

#include "graphics/sprite.h"

// (fontWidth / 2, fontHeight / 2) while rubyWidth is -1, else the set size.
void RubyGlyphSize(int* width, int* height);

// How a ruby group of b base and r reading characters sits on its line: the
// room a longer reading takes beyond the base (the base moves on by half of
// it before and after), and whether the group, starting at x, must begin a
// new line first (horizontal writing only). The text engine and the
// lookback viewer lay ruby out by this one rule.
struct RubyCounts {
  int64_t base = 0, reading = 0;
};
// The counts of the group whose '(' is text[open]: the bytes up to the first
// '/' after it, and from there to the first ')', halved; a missing '/' or
// ')' is taken to be at `length`, the text's end.
RubyCounts CountRubyGroup(const char* text, int64_t open, int64_t length);
struct RubyRoom {
  int64_t extra = 0;
  bool wrapFirst = false;
};
RubyRoom MeasureRubyGroup(int64_t x, int64_t baseCharacters, int64_t readingCharacters);
// rubyBaseWidth at the '/' that lies `bytesFromOpen` bytes after the '('.
int32_t RubyBaseWidth(int64_t extra, int64_t bytesFromOpen);
// The reading for a base whose first cell is at (x, y), always bold; with
// `intoLayer` it also goes into the text layer and the alpha map.
void DrawRubyText(int x, int y, const char* reading, int intoLayer, int32_t rgb);
// The same reading drawn into the first cell (cellWidth wide) of a string
// sprite at positions relative to the cell, without showing anything.
void DrawRubyTextToCell(Sprite& target, int cellWidth, int x, int y, const char* reading, int32_t rgb);
