// Rectangle copies and fills between bitmaps: the one raster operation the
// engine uses (source copy) and solid fills, with 24-bit targets.
#pragma once

#include <cstdint>

class Dib;

constexpr uint32_t SRCCOPY = 0x00CC0020;

// Copies w x h pixels from (sx, sy) of the source to (x, y) of a 24-bit target,
// clipped against both; any source depth is converted (palettes, 5-5-5, BGRx).
// Overlapping copies within one bitmap behave like memmove.
void BitBlt(Dib* target, int x, int y, int w, int h, const Dib* source, int sx, int sy);

// Fills left..right-1, top..bottom-1 of a 24-bit bitmap, clipped; the colour
// is 0x00BBGGRR.
void FillDibRect(Dib* target, int left, int top, int right, int bottom, uint32_t colorRef);
