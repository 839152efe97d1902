// Dib bitmaps and the BMP reader and writer on hand-made files: layout,
// palettes, header variants and files that lie about themselves.
#include "graphics/dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "tests/graphics/graphics_test_support.h"

using gfxtest::BmpHeaders;
using gfxtest::Bytes;

TEST(Dib, RowsArePaddedToFourBytes) {
  Dib dib;
  ASSERT_EQ(dib.CreateEmptyDib(3, 2, 24), 1);
  EXPECT_EQ(dib.Stride(), 12);
  EXPECT_EQ(dib.imageBytes, 24);
  // Row 0 from the top is the last row in memory.
  EXPECT_EQ(dib.GetDibRowOffset(0), 12);
  EXPECT_EQ(dib.GetDibRowOffset(1), 0);
  for (int i = 0; i < dib.imageBytes; ++i) EXPECT_EQ(dib.bits[i], 0) << "new bitmaps start black";
}

// A surface made again over one that was drawn on starts black too, whether
// its block is reused from the heap (small) or fresh pages (screen-sized).
TEST(Dib, SurfaceMadeAgainAfterDrawingStartsBlack) {
  for (const auto& [width, height] : {std::pair{4, 4}, std::pair{800, 600}}) {
    Dib dib;
    ASSERT_EQ(dib.CreateEmptyDib(width, height, 24), 1);
    std::memset(dib.bits, 0xFF, dib.imageBytes);
    ASSERT_EQ(dib.CreateEmptyDib(width, height, 24), 1);
    const uint8_t* begin = dib.bits;
    const uint8_t* end = begin + dib.imageBytes;
    EXPECT_EQ(std::find_if(begin, end, [](uint8_t b) { return b != 0; }), end) << width << "x" << height;
  }
}

TEST(Dib, RefusesSizesOutsideTheCap) {
  Dib dib;
  EXPECT_EQ(dib.CreateEmptyDib(0, 5, 24), 0);
  EXPECT_EQ(dib.CreateEmptyDib(kMaxDibDimension + 1, 1, 24), 0);
  // Both sides allowed, but 768 MiB of pixels in all.
  EXPECT_EQ(dib.CreateEmptyDib(kMaxDibDimension, kMaxDibDimension, 24), 0);
  EXPECT_EQ(dib.CreateEmptyDib(4, 4, 7), 0);
  EXPECT_FALSE(dib.HasBitmap());
}

TEST(BmpReader, EightBitPaletteOfSixteenEntriesPutsPixelsAfterIt) {
  // bfOffBits is deliberately wrong: a 40-byte header's pixels follow the palette.
  Bytes b = BmpHeaders(2, 1, 8, 16, 0, 9999);
  for (int i = 0; i < 16; ++i) b.U8(i).U8(i * 2).U8(i * 3).U8(0);
  b.U8(5).U8(15).U16(0);
  ASSERT_EQ(b.Size(), 54u + 64u + 4u);
  Dib dib;
  ASSERT_EQ(dib.LoadBmpFromMemory(b.Ptr(), b.Size()), 1);
  EXPECT_EQ(dib.paletteCount, 256);
  EXPECT_EQ(dib.bits[0], 5);
  EXPECT_EQ(dib.bits[1], 15);
  EXPECT_EQ(dib.palette[15].rgbRed, 45);
  EXPECT_EQ(dib.palette[16].rgbRed, 0) << "entries the file does not supply are 0";
}

TEST(BmpReader, PaletteCountOnATrueColourFileIsSkippedNotStored) {
  Bytes b = BmpHeaders(1, 1, 24, 3);
  b.Zeros(12);  // three palette entries the image does not use
  b.U8(10).U8(20).U8(30).U8(0);
  Dib dib;
  ASSERT_EQ(dib.LoadBmpFromMemory(b.Ptr(), b.Size()), 1);
  EXPECT_EQ(dib.paletteCount, 0);
  EXPECT_EQ(dib.bits[0], 10);
  EXPECT_EQ(dib.bits[2], 30);
}

TEST(BmpReader, RefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes tooManyColours = BmpHeaders(1, 1, 8, 257);
  tooManyColours.Zeros(257 * 4 + 4);
  Bytes rle = BmpHeaders(1, 1, 8, 0, 1);
  rle.Zeros(1024 + 4);
  Bytes core;
  core.U16(0x4D42).U32(0).U32(0).U32(26).U32(12).U16(1).U16(1).U16(1).U16(24).Zeros(4);
  const Case cases[] = {
      {"unknown depth", [] { Bytes b = BmpHeaders(1, 1, 7); b.Zeros(4); return b; }()},
      {"zero width", [] { Bytes b = BmpHeaders(0, 1, 24); b.Zeros(4); return b; }()},
      {"huge height", [] { Bytes b = BmpHeaders(1, 100000, 24); b.Zeros(4); return b; }()},
      {"more than 256 colours", tooManyColours},
      {"run-length coded", rle},
      {"core header", core},
      {"cut inside the header", [] { Bytes b = BmpHeaders(1, 1, 24); b.data.resize(30); return b; }()},
  };
  for (const Case& c : cases) {
    Dib dib;
    EXPECT_EQ(dib.LoadBmpFromMemory(c.bytes.Ptr(), c.bytes.Size()), 0) << c.what;
    EXPECT_FALSE(dib.HasBitmap()) << c.what;
  }
}

// A file must hold the pixel rows its header claims, so a small file never
// makes a large bitmap; only the last row's padding may be missing.
TEST(BmpReader, PixelsTheFileCannotHoldAreRefused) {
  Bytes cut = BmpHeaders(1, 2, 24);
  cut.U8(1).U8(2).U8(3).U8(0).U8(4).U8(5);  // the bottom row and part of the top one
  Dib dib;
  EXPECT_EQ(dib.LoadBmpFromMemory(cut.Ptr(), cut.Size()), 0);
  EXPECT_FALSE(dib.HasBitmap());

  Bytes unpadded = BmpHeaders(1, 2, 24);
  unpadded.U8(1).U8(2).U8(3).U8(0).U8(4).U8(5).U8(6);
  ASSERT_EQ(dib.LoadBmpFromMemory(unpadded.Ptr(), unpadded.Size()), 1);
  EXPECT_EQ(dib.RowFromTop(0)[2], 6);
  EXPECT_EQ(dib.RowFromTop(0)[3], 0);
}

TEST(BmpReader, TopDownRowsAreTurnedOver) {
  Bytes b = BmpHeaders(1, -2, 24);
  b.U8(1).U8(1).U8(1).U8(0);  // top row first
  b.U8(2).U8(2).U8(2).U8(0);
  Dib dib;
  ASSERT_EQ(dib.LoadBmpFromMemory(b.Ptr(), b.Size()), 1);
  EXPECT_EQ(dib.height, 2);
  EXPECT_EQ(dib.RowFromTop(0)[0], 1);
  EXPECT_EQ(dib.RowFromTop(1)[0], 2);
}

TEST(BmpReader, BitFieldsBecomeTrueColour) {
  // 16-bit 5-6-5 with its masks after a 40-byte header.
  Bytes b = BmpHeaders(1, 1, 16, 0, 3);
  b.U32(0xF800).U32(0x07E0).U32(0x001F);
  b.U16(0xF800).U16(0);  // pure red
  Dib dib;
  ASSERT_EQ(dib.LoadBmpFromMemory(b.Ptr(), b.Size()), 1);
  EXPECT_EQ(dib.BitCount(), 24);
  EXPECT_EQ(dib.bits[0], 0);
  EXPECT_EQ(dib.bits[1], 0);
  EXPECT_EQ(dib.bits[2], 255);
}

TEST(BmpWriter, FullScreenImageHasTheKnownSizes) {
  Dib dib;
  ASSERT_EQ(dib.CreateEmptyDib(640, 480, 24), 1);
  const std::string file = dib.EncodeBmp();
  BitmapFileHeader fh;
  BitmapInfoHeader ih;
  std::memcpy(&fh, file.data(), 14);
  std::memcpy(&ih, file.data() + 14, 40);
  // Packed fields are copied out before comparing (no references to them).
  EXPECT_EQ(uint16_t{fh.bfType}, 0x4D42);
  EXPECT_EQ(uint32_t{fh.bfOffBits}, 54u);
  EXPECT_EQ(uint32_t{fh.bfSize}, 921654u);
  EXPECT_EQ(file.size(), 921654u);
  EXPECT_EQ(uint16_t{ih.biPlanes}, 1);
  EXPECT_EQ(uint32_t{ih.biSizeImage}, 0u);
  EXPECT_EQ(uint32_t{ih.biClrUsed}, 0u);
}

TEST(BmpWriter, AFailedWriteReportsFalse) {
  gfxtest::ScopedGameFolder folder;
  Dib dib;
  ASSERT_EQ(dib.CreateEmptyDib(2, 2, 24), 1);
  EXPECT_FALSE(dib.SaveBmpFile("no such folder/shot.bmp"));
  EXPECT_TRUE(dib.SaveBmpFile("shot.bmp"));
  Dib empty;
  EXPECT_FALSE(empty.SaveBmpFile("empty.bmp"));
}

TEST(BmpWriter, EightBitImagesCarryTheirPalette) {
  Bytes b = BmpHeaders(1, 1, 8, 2);
  b.U8(1).U8(2).U8(3).U8(0).U8(4).U8(5).U8(6).U8(0);
  b.U8(1).Zeros(3);
  Dib dib;
  ASSERT_EQ(dib.LoadBmpFromMemory(b.Ptr(), b.Size()), 1);
  const std::string file = dib.EncodeBmp();
  EXPECT_EQ(file.size(), 54u + 8u + 4u);
  Dib again;
  ASSERT_EQ(again.LoadBmpFromMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 1);
  EXPECT_EQ(again.bits[0], 1);
  EXPECT_EQ(again.palette[1].rgbRed, 6);
}
