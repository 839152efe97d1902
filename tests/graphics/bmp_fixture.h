// Hand-made 24-bit BMP files for end-to-end fixtures: a picture described by
// a function of the pixel position, or one colour.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace bmp_fixture {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;

// Files of a game folder by name.
using Files = std::map<std::string, std::string>;

// Pixel (x, y), counted from the top-left, is colour(x, y) as 0xRRGGBB.
inline std::string Bmp(int width, int height, const std::function<uint32_t(int, int)>& colour) {
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string bytes;
  auto u16 = [&](uint32_t v) { bytes.push_back(char(v & 255)), bytes.push_back(char(v >> 8 & 255)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  bytes += "BM";
  u32(54 + stride * height), u32(0), u32(54);
  u32(40), u32(width), u32(height), u16(1), u16(24), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      bytes.push_back(char(c & 255)), bytes.push_back(char(c >> 8 & 255)), bytes.push_back(char(c >> 16));
    }
    bytes.append(stride - width * 3, '\0');
  }
  return bytes;
}

inline std::string Solid(int width, int height, uint32_t rgb) {
  return Bmp(width, height, [rgb](int, int) { return rgb; });
}

}  // namespace bmp_fixture
