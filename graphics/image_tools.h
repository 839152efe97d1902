// The developer image tools' work apart from their files: masks derived
// from renders on black and on white, their crop, the byte-difference
// report and the font test strip.
#pragma once

#include <string>
#include <string_view>

#include "graphics/dib.h"

// The 57 characters of the font test strip, in order.
inline constexpr std::string_view kFontTestCharacters =
    " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'.?!+-=*/<>[]^\\%&$\":";

// Mask of one pixel: 0 where both renders agree, else the mean brightness
// the white render gained, kept to 0..255.
uint8_t DerivedMaskValue(const uint8_t* onBlack, const uint8_t* onWhite);

// The colour-and-mask image (colour half, mask half) of a render on black
// and the same render on white (null: white everywhere), cut by `columns`
// on both sides and `rows` at the top. Both inputs are 24-bit.
bool MakeAlphaImage(const Dib& onBlack, const Dib* onWhite, int columns, int rows, Dib* out);
// Column pairs from the sides and rows from the top whose mask is 255
// everywhere (counted from the edges inwards, at least one column and one
// row kept).
void FindAlphaCrop(const Dib& onBlack, const Dib* onWhite, int* columns, int* rows);

// "out.txt" of grptest: the count of every byte difference between
// neighbouring pixels of a row, per colour plane, for a 24-bit image.
std::string GrpTestReport(const Dib& image, std::string_view imageName);

// The font test strip: kFontTestCharacters in white on black, one every
// `width` pixels. False when the size holds no pixels.
bool MakeFontTestBitmap(std::string_view face, int width, int height, Dib* out);
