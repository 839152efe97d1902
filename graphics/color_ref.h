// Colours as scripts write them (0xRRGGBB) and as fills take them
// (0x00BBGGRR), and reading a "#rrggbb" operand at the script cursor.
#pragma once

#include <cstdint>

constexpr uint32_t kColorRefBlack = 0x000000;
constexpr uint32_t kColorRefWhite = 0xFFFFFF;

// 0xRRGGBB as the fills take it, 0x00BBGGRR.
constexpr uint32_t ColorRefFromRgb(int32_t rgb) {
  const uint32_t red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  return red | (green << 8) | (blue << 16);
}

constexpr uint32_t ColorRefFromBytes(int red, int green, int blue) {
  return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

// Six hexadecimal digits after one character taken unchecked in the place
// of the '#'; the cursor moves past them. A malformed colour is reported.
int32_t ReadScriptColorOperand();
