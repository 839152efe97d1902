// BMP files of every depth and header kind written by an independent tool
// (ImageMagick's convert) read back to known pixels, and our files read by it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/bit_blt.h"
#include "graphics/dib.h"
#include "platform/files.h"
#include "tests/graphics/graphics_test_support.h"

namespace {

using gfxtest::Bgr;

// An exit status of 0 from convert -version, with its output thrown away, means the tool can be
// run; each test skips otherwise.
bool HaveConvert() { return std::system("convert -version >/dev/null 2>&1") == 0; }

// Row-major top-down pixels written as a binary PPM.
void WritePpm(const std::string& path, int w, int h, const std::vector<Bgr>& pixels) {
  // A P6 header, then three bytes per pixel in red, green, blue order, which is the order a PPM
  // file stores whatever the Bgr field layout.
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << w << " " << h << "\n255\n";
  for (const Bgr& p : pixels) f.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
}

// Pixel i gets colour index i % colours; with two colours it is black or white, otherwise blue and
// green follow bits 0 and 1 and red is c * 13 above four colours, so 20 colours are all distinct
// and need an 8-bit palette while 4 fit a 4-bit one.
std::vector<Bgr> Pattern(int w, int h, int colours) {
  std::vector<Bgr> out;
  for (int i = 0; i < w * h; ++i) {
    const int c = i % colours;
    if (colours == 2) {
      const uint8_t v = c ? 255 : 0;
      out.push_back({v, v, v});
      continue;
    }
    // Channels of 0 or 255 only survive 5-bit channels exactly.
    out.push_back({static_cast<uint8_t>((c & 1) ? 255 : 0), static_cast<uint8_t>((c & 2) ? 255 : 0),
                   static_cast<uint8_t>(colours > 4 ? c * 13 : ((c & 4) ? 255 : 0))});
  }
  return out;
}

// Blits the loaded image of whatever depth onto a 24-bit sprite and reads it top-down and
// row-major, the same order as Pattern and WritePpm.
std::vector<Bgr> ReadAs24(const Dib& dib) {
  Sprite flat;
  flat.CreateSurface(dib.width, dib.height, 24);
  BitBlt(flat.dc, 0, 0, dib.width, dib.height, &dib, 0, 0);
  std::vector<Bgr> out;
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) out.push_back(gfxtest::PixelAt(flat, x, y));
  return out;
}

}  // namespace

TEST(BmpInterop, ReadsEveryDepthAndHeaderTheToolWrites) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  struct Case {
    const char* options;
    int colours;
    int expectDepth;     // as the file stores it
    int expectHeader;    // biSize in the file
  };
  // Each options string ends in a format prefix that is glued straight onto the output path, as in
  // BMP3:/dir/out.bmp.
  const Case cases[] = {
      {"-type Bilevel BMP3:", 2, 1, 40},
      {"-type Palette -compress none BMP3:", 4, 4, 40},
      {"-type Palette -compress none BMP3:", 20, 8, 40},
      {"-type TrueColor BMP3:", 20, 24, 40},
      {"-type Palette -compress none BMP:", 20, 8, 124},
      {"-type TrueColor BMP:", 20, 24, 124},
      {"-define bmp:subtype=RGB555 BMP:", 4, 16, 124},
      {"-define bmp:subtype=RGB565 BMP:", 4, 16, 124},
      {"-alpha set BMP:", 20, 32, 124},
  };
  gfxtest::ScopedGameFolder folder;
  const std::string& dir = folder.Path();
  const int w = 7, h = 5;
  for (const Case& c : cases) {
    const std::vector<Bgr> pixels = Pattern(w, h, c.colours);
    WritePpm(dir + "/in.ppm", w, h, pixels);
    const std::string out = dir + "/out.bmp";
    // Removing the old output keeps a failed conversion from passing on the previous case's file.
    std::remove(out.c_str());
    const std::string command = "convert " + dir + "/in.ppm " + c.options + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream f(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // 54 bytes is the 14-byte file header plus the smallest, 40-byte, info header, and the info
    // header is copied from just past the file header.
    ASSERT_GT(bytes.size(), 54u);
    BitmapInfoHeader header;
    std::memcpy(&header, bytes.data() + 14, sizeof header);
    EXPECT_EQ(uint16_t{header.biBitCount}, c.expectDepth) << c.options << c.colours;
    EXPECT_EQ(static_cast<int>(uint32_t{header.biSize}), c.expectHeader) << c.options;
    Dib dib;
    ASSERT_EQ(dib.LoadBmpFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1) << c.options;
    EXPECT_EQ(dib.width, w);
    EXPECT_EQ(dib.height, h);
    EXPECT_EQ(ReadAs24(dib), pixels) << c.options << " " << c.colours << " colours";
  }
}

TEST(BmpInterop, RunLengthFilesOfTheToolAreRefused) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  gfxtest::ScopedGameFolder folder;
  WritePpm("in.ppm", 7, 5, Pattern(7, 5, 20));
  // Relative names resolve against the current directory for both convert and the loader; a
  // run-length file must load as 0 and leave no bitmap behind.
  ASSERT_EQ(std::system("convert in.ppm -type Palette -compress RLE BMP3:rle.bmp"), 0);
  Dib dib;
  ASSERT_TRUE(platform::FileExists("rle.bmp"));
  EXPECT_EQ(dib.LoadBmpFile("rle.bmp"), 0);
  EXPECT_FALSE(dib.HasBitmap());
}

TEST(BmpInterop, TheToolReadsOurFiles) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  gfxtest::ScopedGameFolder folder;
  Sprite s;
  const int w = 5, h = 3;  // odd width: rows carry padding
  s.CreateSurface(w, h, 24);
  const std::vector<Bgr> pixels = Pattern(w, h, 20);
  for (int i = 0; i < w * h; ++i) gfxtest::SetPixel(s, i % w, i / w, pixels[i]);
  ASSERT_TRUE(s.dib.SaveBmpFile("ours.bmp"));
  // convert writes the pixels as raw 8-bit red, green, blue bytes on stdout, top row first; they
  // are reversed into Bgr order and read until the stream ends.
  const std::string command = "convert " + folder.Path() + "/ours.bmp -depth 8 rgb:-";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<Bgr> read;
  int r, g, b;
  while ((r = fgetc(pipe)) != EOF && (g = fgetc(pipe)) != EOF && (b = fgetc(pipe)) != EOF) {
    read.push_back({static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)});
  }
  // A nonzero close status means convert failed, even if some bytes came through.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(read, pixels);
}
