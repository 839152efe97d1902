// Sprite defaults, reset and release, cell widths, BitBlt and fills.
#include "graphics/sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/bit_blt.h"
#include "tests/graphics/graphics_test_support.h"

using gfxtest::Bgr;
using gfxtest::PixelAt;

// These are the same values ResetSprite restores in a later test, apart from animStep, which that
// test does not check.
TEST(Sprite, StartsEmptyWithTheDefaults) {
  Sprite s;
  EXPECT_EQ(s.dc, nullptr);
  EXPECT_EQ(s.transMode, 3);
  EXPECT_EQ(s.alpha, -1);
  EXPECT_EQ(s.cellCount, 1);
  EXPECT_EQ(s.animStep, 1);
  EXPECT_EQ(s.spec[0], '\0');
}

TEST(Sprite, ReleasingAnEmptySpriteLeavesItsSpec) {
  Sprite s;
  std::strcpy(s.spec, "kept");
  s.isTextSprite = 1;
  // With no surface created, release has nothing to free, and it still leaves spec and the
  // text-sprite flag as they were.
  s.ReleaseSpriteSurface();
  EXPECT_STREQ(s.spec, "kept");
  EXPECT_EQ(s.isTextSprite, 1);
}

TEST(Sprite, ResetReturnsLoadStateToDefaults) {
  Sprite s;
  s.CreateSurface(4, 4, 24);
  std::strcpy(s.spec, "a.bmp");
  // Every load field is moved off its default first, so each check after the reset proves the
  // reset restored it.
  s.transMode = 1, s.alpha = 7, s.cellCount = 3, s.cell = 2, s.cellMs = kPerCellMs, s.animMode = 2;
  // One duration per cell; the reset has to drop this table back to null as well.
  s.cellMsTable = std::make_unique<int32_t[]>(3);
  s.ResetSprite();
  EXPECT_FALSE(s.HasImage());
  EXPECT_EQ(s.spec[0], '\0');
  EXPECT_EQ(s.transMode, 3);
  EXPECT_EQ(s.alpha, -1);
  EXPECT_EQ(s.cellCount, 1);
  EXPECT_EQ(s.cell, 0);
  EXPECT_EQ(s.cellMsTable, nullptr);
  EXPECT_EQ(s.dib.width, 0) << "an empty slot reports size 0 x 0";
}

TEST(Sprite, CellWidthIsHalvedInMaskMode) {
  Sprite s;
  s.CreateSurface(301, 1, 24);
  s.cellCount = 2;
  // 301 / 2 truncates to 150.
  EXPECT_EQ(s.GetCellWidth(), 150);
  s.transMode = 1;
  // With transMode 1 the width is halved again, 150 / 2 = 75, which equals 301 / 4.
  EXPECT_EQ(s.GetCellWidth(), 75);
}

TEST(Sprite, FailedBmpLoadLeavesTheSpriteEmpty) {
  Sprite s;
  s.CreateSurface(2, 2, 24);
  // The surface created just before does not survive the failed load: afterwards there is neither
  // an image nor a dc.
  s.LoadSurfaceFromBmp("/nonexistent/none.bmp");
  EXPECT_FALSE(s.HasImage());
  EXPECT_EQ(s.dc, nullptr);
}

TEST(BitBlt, ConvertsPalettesAndClipsAtEveryEdge) {
  Sprite target, source;
  gfxtest::MakeSurface(target, 4, 4, {9, 9, 9});
  source.CreateSurface(3, 3, 8);
  // Every source pixel is index 1, so each copied pixel in the 24-bit target must read back as
  // this entry's first three bytes.
  source.dib.palette[1] = {10, 20, 30, 0};
  // Three bytes per row is the full width at one byte per pixel.
  for (int y = 0; y < 3; ++y) std::memset(source.dib.RowFromTop(y), 1, 3);
  // Placed at (-1, 2): one column cut on the left, one row at the bottom.
  target.BltToSurface(-1, 2, 3, 3, source.dc, 0, 0, SRCCOPY);
  // The box spans x -1..1 and y 2..4, but on the 4 x 4 target only x 0..1 and y 2..3 exist, so
  // (0,2) and (1,3) take the colour while (2,2), right of the box, and (0,1), above it, keep the
  // fill.
  EXPECT_EQ(PixelAt(target, 0, 2), (Bgr{10, 20, 30}));
  EXPECT_EQ(PixelAt(target, 1, 3), (Bgr{10, 20, 30}));
  EXPECT_EQ(PixelAt(target, 2, 2), (Bgr{9, 9, 9}));
  EXPECT_EQ(PixelAt(target, 0, 1), (Bgr{9, 9, 9}));
}

TEST(BitBlt, OverlappingCopyInOneBitmapActsLikeMemmove) {
  Sprite s;
  s.CreateSurface(1, 3, 24);
  for (int y = 0; y < 3; ++y) gfxtest::SetPixel(s, 0, y, {static_cast<uint8_t>(y + 1), 0, 0});
  // Rows 0..1 go to rows 1..2; a plain top-down copy would read row 1 after overwriting it and
  // give 1, 1, 1 instead of 1, 1, 2.
  BitBlt(s.dc, 0, 1, 1, 2, s.dc, 0, 0);
  EXPECT_EQ(PixelAt(s, 0, 0).b, 1);
  EXPECT_EQ(PixelAt(s, 0, 1).b, 1);
  EXPECT_EQ(PixelAt(s, 0, 2).b, 2);
}

// Full-width rows without padding go as one block: moved up, down or onto
// themselves inside one bitmap, and between bitmaps, they land as a copy of
// the rows as they were; a padded width takes the row-by-row way to the same.
TEST(BitBlt, WholeRowCopiesInOneBitmapActLikeMemmove) {
  struct Case {
    int width, fromRow, toRow, rows;
  };
  // Width 4 gives 12 pixel bytes per row, with no padding; width 3 gives 9, so those two cases
  // take the row-by-row path.
  for (const Case c : {Case{4, 0, 1, 3}, Case{4, 1, 0, 3}, Case{4, 0, 2, 3}, Case{4, 2, 2, 2}, Case{4, 1, 3, 4},
                       Case{3, 0, 1, 3}, Case{3, 1, 0, 3}}) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, rows " << c.fromRow << " to " << c.toRow);
    Sprite s;
    s.CreateSurface(c.width, 5, 24);
    // The pattern also fills the padding bytes, and the byte cast wraps, so neighbouring rows
    // differ.
    for (int i = 0; i < s.dib.imageBytes; ++i) s.dib.bits[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<std::vector<uint8_t>> before;
    // Only the pixel bytes are kept, so padding never takes part in the comparison.
    for (int y = 0; y < 5; ++y) before.emplace_back(s.dib.RowFromTop(y), s.dib.RowFromTop(y) + c.width * 3);
    BitBlt(s.dc, 0, c.toRow, c.width, c.rows, s.dc, 0, c.fromRow);
    for (int y = 0; y < 5; ++y) {
      // For Case{4,1,3,4}, row 3 must hold old row 1 and row 4 old row 2, while rows 0..2 keep
      // their own bytes.
      const int from = y - c.toRow + c.fromRow;
      // Rows past either bitmap's bottom are cut off.
      const bool copied = y >= c.toRow && y < c.toRow + c.rows && from < 5;
      EXPECT_EQ(std::vector<uint8_t>(s.dib.RowFromTop(y), s.dib.RowFromTop(y) + c.width * 3),
                before[copied ? from : y])
          << "row " << y;
    }
  }
}

TEST(BitBlt, WholeRowsBetweenBitmapsOfOneWidth) {
  Sprite target, source;
  target.CreateSurface(4, 4, 24);
  gfxtest::MakeSurface(source, 4, 3, {1, 2, 3});
  gfxtest::SetPixel(source, 3, 2, {7, 8, 9});
  BitBlt(target.dc, 0, 1, 4, 3, source.dc, 0, 0);
  // Row 0 lies outside the copy and keeps the zeros CreateSurface left; source row 2 lands on
  // target row 3, carrying its odd last pixel to (3,3).
  EXPECT_EQ(PixelAt(target, 0, 0), (Bgr{0, 0, 0}));
  EXPECT_EQ(PixelAt(target, 0, 1), (Bgr{1, 2, 3}));
  EXPECT_EQ(PixelAt(target, 3, 3), (Bgr{7, 8, 9}));
  EXPECT_EQ(PixelAt(target, 2, 3), (Bgr{1, 2, 3}));
}

TEST(Sprite, FillClearsSpecAndExcludesRightAndBottom) {
  Sprite s;
  gfxtest::MakeSurface(s, 3, 3, {0, 0, 0});
  std::strcpy(s.spec, "x");
  // Left 1, top 1, right 3, bottom 2 paint only columns 1 and 2 of row 1.
  s.FillSurfaceRect(1, 1, 3, 2, 0x00332211);
  EXPECT_EQ(s.spec[0], '\0');
  // The colour reads as 0x00BBGGRR: the high byte 0x33 lands in b and the low byte 0x11 in r.
  EXPECT_EQ(PixelAt(s, 1, 1), (Bgr{0x33, 0x22, 0x11}));
  EXPECT_EQ(PixelAt(s, 2, 1), (Bgr{0x33, 0x22, 0x11}));
  EXPECT_EQ(PixelAt(s, 1, 2), (Bgr{0, 0, 0}));
  EXPECT_EQ(PixelAt(s, 0, 1), (Bgr{0, 0, 0}));
}
