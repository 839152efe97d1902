// IsImageTransparentAt per transparency mode, with cells and points outside.
#include <gtest/gtest.h>

#include "tests/graphics/graphics_test_support.h"

using gfxtest::Bgr;
using gfxtest::SetPixel;

TEST(HitTest, KeyModesCompareWithTheirKey) {
  // Two cells of 2 x 1: colours 1, 2 | 3, 1.
  Sprite s;
  s.CreateSurface(4, 1, 24);
  SetPixel(s, 0, 0, {1, 1, 1});
  SetPixel(s, 1, 0, {2, 2, 2});
  SetPixel(s, 2, 0, {3, 3, 3});
  SetPixel(s, 3, 0, {1, 1, 1});
  s.cellCount = 2;
  s.cell = 1;
  const struct {
    int mode, x, expected;
  } cases[] = {
      {0, 0, 0}, {0, 1, 1},  // key: the whole image's top-left pixel
      {4, 0, 0}, {4, 1, 1},  // key: the whole image's top-right pixel (also 1)
      {3, 1, 0},             // opaque images are never transparent
      {2, 0, 1}, {2, 1, 0},  // the tag's key 3,3,3
      {0, 2, 1}, {0, -1, 1}, // outside the cell counts as transparent
  };
  s.keyBlue = s.keyGreen = s.keyRed = 3;
  for (const auto& c : cases) {
    s.transMode = c.mode;
    EXPECT_EQ(s.IsImageTransparentAt(c.x, 0), c.expected) << c.mode << "," << c.x;
  }
}

TEST(HitTest, MaskImagesAreTransparentAboveBlue240) {
  Sprite s;
  s.CreateSurface(4, 1, 24);
  SetPixel(s, 2, 0, {240, 0, 0});
  SetPixel(s, 3, 0, {241, 0, 0});
  s.transMode = 1;
  EXPECT_EQ(s.IsImageTransparentAt(0, 0), 0);
  EXPECT_EQ(s.IsImageTransparentAt(1, 0), 1);
}

TEST(HitTest, PaletteImagesCompareIndices) {
  Sprite s;
  s.CreateSurface(2, 1, 8);
  s.dib.RowFromTop(0)[0] = 5;
  s.dib.RowFromTop(0)[1] = 6;
  s.transMode = 2;
  s.keyIndex = 6;
  EXPECT_EQ(s.IsImageTransparentAt(0, 0), 0);
  EXPECT_EQ(s.IsImageTransparentAt(1, 0), 1);
  Sprite fourBit;
  fourBit.CreateSurface(2, 1, 4);
  fourBit.transMode = 0;
  EXPECT_EQ(fourBit.IsImageTransparentAt(0, 0), 0) << "other depths are not tested";
}
