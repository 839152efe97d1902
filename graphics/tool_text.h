// Text the developer image tools write into their pictures, drawn through
// the glyph rasteriser with the advances forced by the requested cell.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/glyph_rasterizer.h"

class Dib;

// Shift-JIS text onto a 24-bit bitmap from the cell's top-left (x, y): a
// one-byte character advances font.width, a two-byte one twice that. The
// ink is 0x00BBGGRR; with a background colour each character's cell is
// filled with it first. Clipped to the bitmap. False when no rasteriser is
// linked into this program (nothing is drawn then).
bool DrawToolText(Dib* target, int x, int y, std::string_view text, const platform::FontRequest& font,
                  uint32_t inkColorRef, const uint32_t* backgroundColorRef);
