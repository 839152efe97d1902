// The cursor-file parser on small cursors made here byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "app/cursor_file.h"

namespace {

void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A 2x2 24-bit cursor: top row red, blue; bottom row green, white; the mask
// makes the bottom-right pixel transparent. Hot spot (1, 0).
std::string TwoByTwoCursor() {
  std::string image;
  Put32(image, 40);
  Put32(image, 2);
  Put32(image, 4);  // colour and mask rows
  Put16(image, 1);
  Put16(image, 24);
  for (int i = 0; i < 6; ++i) Put32(image, 0);
  // Colour rows bottom-up, each padded to 8 bytes.
  image += std::string("\x00\xFF\x00\xFF\xFF\xFF\x00\x00", 8);  // green, white
  image += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // red, blue
  // Mask rows bottom-up, 4 bytes each.
  image += std::string("\x40\x00\x00\x00", 4);
  image += std::string("\x00\x00\x00\x00", 4);
  std::string file;
  Put16(file, 0);
  Put16(file, 2);
  Put16(file, 1);
  file.push_back(2);
  file.push_back(2);
  file.push_back(0);
  file.push_back(0);
  Put16(file, 1);
  Put16(file, 0);
  Put32(file, static_cast<uint32_t>(image.size()));
  Put32(file, 22);
  return file + image;
}

TEST(CursorFileTest, ReadsColoursMaskAndHotSpot) {
  auto picture = ParseCursorFile(TwoByTwoCursor());
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(picture->height, 2);
  EXPECT_EQ(picture->hotX, 1);
  EXPECT_EQ(picture->hotY, 0);
  EXPECT_EQ(picture->bgra, (std::vector<uint32_t>{0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0x00FFFFFF}));
}

TEST(CursorFileTest, MalformedFilesGiveNothing) {
  std::string good = TwoByTwoCursor();
  std::string png = good;
  png.replace(22, 4, "\x89PNG");
  std::string hugeOffset = good;
  hugeOffset[18] = '\x7F';
  const std::string cases[] = {"", good.substr(0, 30), good.substr(0, good.size() - 1), png, hugeOffset,
                               std::string("\0\0\3\0\1\0", 6) + good.substr(6)};
  for (const auto& bytes : cases) EXPECT_FALSE(ParseCursorFile(bytes).has_value());
}

}  // namespace
