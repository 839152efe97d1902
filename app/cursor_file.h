// Windows cursor (.cur) and icon files, read by our own parser into a picture
// with a hot spot for the platform's cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct CursorPicture {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> bgra;  // top-down rows; alpha 0 = transparent
};

// The first image of the file (BMP-coded, 1/4/8/24/32 bits, with its AND
// mask); nothing for anything malformed or PNG-coded.
std::optional<CursorPicture> ParseCursorFile(std::string_view bytes);
