// DrawSpriteRotated and DrawSpriteAffine: placement at 0, 90 and 180 degrees
// and under scaling, the reuse of the previous result, additive blending,
// keys of the current cell and the matrix form's rules.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "graphics/kernels/blend_rows.h"
#include "graphics/row_bands.h"
#include "tests/graphics/draw_sprite_rotated_reference.h"
#include "tests/graphics/graphics_test_support.h"
#include "tests/graphics/kernel_levels.h"

using gfxtest::Bgr;
using gfxtest::MakeSurface;
using gfxtest::PixelAt;
using gfxtest::SetPixel;

namespace {

constexpr Bgr kGrey{100, 100, 100};

// Each pixel's colour names its column (blue) and row (green).
void MakeNamedPixels(Sprite& s, int w, int h) {
  s.CreateSurface(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(s, x, y, {static_cast<uint8_t>(10 + x), static_cast<uint8_t>(20 + y), 1});
}

Bgr Named(int col, int row) { return {static_cast<uint8_t>(10 + col), static_cast<uint8_t>(20 + row), 1}; }

class RotatedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfxtest::PrepareGraphics(10, 10);
    MakeSurface(target, 10, 10, kGrey);
  }
  // Every target pixel either holds the expected source pixel or is untouched.
  void ExpectMapping(const char* what, Bgr (*expected)(int x, int y, bool* drawn)) {
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        bool drawn = false;
        const Bgr e = expected(x, y, &drawn);
        EXPECT_EQ(PixelAt(target, x, y), drawn ? e : kGrey) << what << " at " << x << "," << y;
      }
  }
  Sprite target;
};

}  // namespace

TEST_F(RotatedTest, AtZeroDegreesTheCellIsCentred) {
  Sprite s;
  MakeNamedPixels(s, 4, 2);
  s.DrawSpriteRotated(&target, 4, 4, 100, 100, 0, 0);
  // Left edge at x - W/2, top at y - H/2.
  ExpectMapping("0 degrees", [](int x, int y, bool* drawn) {
    *drawn = x >= 2 && x < 6 && y >= 3 && y < 5;
    return Named(x - 2, y - 3);
  });
}

TEST_F(RotatedTest, AtNinetyDegreesTheTopEdgeLiesOnTheLeft) {
  Sprite s;
  MakeNamedPixels(s, 4, 2);
  s.DrawSpriteRotated(&target, 4, 4, 100, 100, 90, 0);
  // col = 2 - dy, row = 1 + dx; the bound at centre + R is exclusive, so
  // source column 0 falls outside the square.
  ExpectMapping("90 degrees", [](int x, int y, bool* drawn) {
    const int col = 6 - y, row = x - 3;
    *drawn = col >= 1 && col < 4 && row >= 0 && row < 2;
    return Named(col, row);
  });
}

TEST_F(RotatedTest, AtOneHundredEightyDegreesTheCellIsUpsideDown) {
  Sprite s;
  MakeNamedPixels(s, 4, 2);
  s.DrawSpriteRotated(&target, 4, 4, 100, 100, 180, 0);
  ExpectMapping("180 degrees", [](int x, int y, bool* drawn) {
    const int col = 6 - x, row = 5 - y;
    *drawn = x >= 2 && x < 6 && col >= 0 && col < 4 && row >= 0 && row < 2;
    return Named(col, row);
  });
}

TEST_F(RotatedTest, DoubleScaleRepeatsEveryPixel) {
  Sprite s;
  MakeNamedPixels(s, 4, 2);
  s.DrawSpriteRotated(&target, 4, 4, 200, 200, 0, 0);
  ExpectMapping("200 %", [](int x, int y, bool* drawn) {
    *drawn = x < 8 && y >= 2 && y < 6;
    return Named(x / 2, (y - 2) / 2);
  });
}

TEST_F(RotatedTest, AnglesAreTakenModuloThreeSixty) {
  Sprite s;
  MakeNamedPixels(s, 5, 3);
  Sprite other;
  const int pairs[][2] = {{370, 10}, {-10, 350}, {-370, -10}};
  for (const auto& p : pairs) {
    MakeSurface(target, 10, 10, kGrey);
    MakeSurface(other, 10, 10, kGrey);
    s.DrawSpriteRotated(&target, 5, 5, 150, 120, p[0], 0);
    s.DrawSpriteRotated(&other, 5, 5, 150, 120, p[1], 0);
    EXPECT_EQ(std::memcmp(target.dib.bits, other.dib.bits, target.dib.imageBytes), 0) << p[0] << " vs " << p[1];
  }
}

TEST_F(RotatedTest, ZeroScaleDrawsNothing) {
  Sprite s;
  MakeNamedPixels(s, 4, 2);
  s.DrawSpriteRotated(&target, 4, 4, 0, 100, 0, 0);
  s.DrawSpriteRotated(&target, 4, 4, 100, 0, 0, 0);
  ExpectMapping("zero scale", [](int, int, bool* drawn) { *drawn = false; return Bgr{}; });
}

TEST_F(RotatedTest, RepeatedSamplesReuseThePreviousResult) {
  // At 400 % four target pixels sample the one source pixel; all get the
  // first one's blended result, not a blend with their own background, and
  // the remembered sample carries over to the next row.
  Sprite s;
  MakeSurface(s, 1, 1, {200, 200, 200});
  s.alpha = 128;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) SetPixel(target, x, y, {static_cast<uint8_t>(x * 20 + y), 0, 0});
  s.DrawSpriteRotated(&target, 4, 4, 400, 400, 0, 0);
  const int first = MultiplyByTable(128, 200) + MultiplyByTable(127, 84);
  for (int y : {4, 5})
    for (int x : {4, 5}) EXPECT_EQ(PixelAt(target, x, y).b, first) << x << "," << y;
  EXPECT_EQ(PixelAt(target, 3, 4).b, 64) << "u < 0 is outside the source";
}

TEST_F(RotatedTest, RepeatsAcrossRowsKeepSkipsAndResults) {
  // One column, key pixel over red, at 200 % down: each source row covers two
  // target rows, and the second row repeats the first one's sample.
  Sprite s;
  s.CreateSurface(1, 2, 24);
  SetPixel(s, 0, 0, {9, 9, 9});
  SetPixel(s, 0, 1, {0, 0, 200});
  s.transMode = 0;
  s.alpha = 128;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) SetPixel(target, x, y, {static_cast<uint8_t>(20 * y), 0, 0});
  s.DrawSpriteRotated(&target, 4, 4, 100, 200, 0, 0);
  EXPECT_EQ(PixelAt(target, 4, 2), (Bgr{40, 0, 0})) << "key pixel skipped";
  EXPECT_EQ(PixelAt(target, 4, 3), (Bgr{60, 0, 0})) << "its repeat stays skipped";
  const Bgr blended{static_cast<uint8_t>(MultiplyByTable(127, 80)), 0, static_cast<uint8_t>(MultiplyByTable(128, 200))};
  EXPECT_EQ(PixelAt(target, 4, 4), blended);
  EXPECT_EQ(PixelAt(target, 4, 5), blended) << "the repeat takes the previous result";
}

TEST_F(RotatedTest, AdditiveOverWhiteStaysWhite) {
  MakeSurface(target, 10, 10, {255, 255, 255});
  Sprite s;
  MakeNamedPixels(s, 4, 2);
  for (int mode : {0, 1, 3}) {
    s.transMode = mode;
    s.DrawSpriteRotated(&target, 4, 4, 100, 100, 30, 1);
  }
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(PixelAt(target, x, y), (Bgr{255, 255, 255}));
  MakeSurface(target, 10, 10, kGrey);
  s.transMode = 3;
  s.DrawSpriteRotated(&target, 4, 4, 100, 100, 0, 1);
  EXPECT_EQ(PixelAt(target, 2, 3), (Bgr{110, 120, 101}));
}

TEST_F(RotatedTest, KeysComeFromTheCurrentCellsCorners) {
  // Two cells of 2 x 1; cell 1's top-left is blue 11, not the image's.
  Sprite s;
  MakeNamedPixels(s, 4, 1);
  s.cellCount = 2;
  s.cell = 1;
  s.transMode = 0;
  s.DrawSpriteRotated(&target, 4, 4, 100, 100, 0, 0);
  // R = 1: columns 3 and 4 show source columns 2 and 3 of row 0.
  EXPECT_EQ(PixelAt(target, 3, 4), kGrey) << "the cell's corner is the key";
  EXPECT_EQ(PixelAt(target, 4, 4), Named(3, 0));
  s.transMode = 4;
  MakeSurface(target, 10, 10, kGrey);
  s.DrawSpriteRotated(&target, 4, 4, 100, 100, 0, 0);
  EXPECT_EQ(PixelAt(target, 3, 4), Named(2, 0));
  EXPECT_EQ(PixelAt(target, 4, 4), kGrey);
}

TEST_F(RotatedTest, AffineIdentityDrawsTheColourHalfAndSetsMaskMode) {
  Sprite s;
  s.CreateSurface(4, 2, 24);
  for (int y = 0; y < 2; ++y) {
    SetPixel(s, 0, y, {1, 2, 3});
    SetPixel(s, 1, y, {4, 5, 6});
    SetPixel(s, 2, y, {0, 0, 0});      // opaque
    SetPixel(s, 3, y, {255, 0, 0});    // transparent
  }
  s.transMode = 3;
  s.DrawSpriteAffine(&target, 4, 4, 1000, 0, 0, 1000);
  EXPECT_EQ(s.transMode, 1);
  // W = 2: the half's left edge at 4 - 1, top at 4 - 1.
  EXPECT_EQ(PixelAt(target, 3, 3), (Bgr{1, 2, 3}));
  EXPECT_EQ(PixelAt(target, 4, 4), kGrey);
  EXPECT_EQ(PixelAt(target, 2, 3), kGrey);
  EXPECT_EQ(PixelAt(target, 3, 5), kGrey);
}

TEST_F(RotatedTest, AffineWithAFlatMatrixDrawsNothing) {
  Sprite s;
  MakeNamedPixels(s, 4, 2);
  s.DrawSpriteAffine(&target, 4, 4, 0, 0, 0, 0);
  s.DrawSpriteAffine(&target, 4, 4, 1000, 1000, 1000, 1000);
  ExpectMapping("flat matrix", [](int, int, bool* drawn) { *drawn = false; return Bgr{}; });
  EXPECT_EQ(s.transMode, 3);
}

class RotatedKernel : public gfxtest::KernelLevelTest {};
INSTANTIATE_TEST_SUITE_P(EveryForm, RotatedKernel, gfxtest::EveryKernelLevel(), gfxtest::KernelLevelTestName);

namespace {

// Draws `s` onto a random w x h target both through the engine and through the
// plain per-pixel form; true when the two pictures are the same.
bool MatchesPlainForm(Sprite& s, int w, int h, std::mt19937& random, int cx, int cy, int xs, int ys, int angle,
                      int additive) {
  Sprite fast, plain;
  fast.CreateSurface(w, h, 24);
  for (int i = 0; i < fast.dib.imageBytes; ++i) fast.dib.bits[i] = static_cast<uint8_t>(random());
  plain.CreateSurface(w, h, 24);
  std::memcpy(plain.dib.bits, fast.dib.bits, fast.dib.imageBytes);
  s.DrawSpriteRotated(&fast, cx, cy, xs, ys, angle, additive);
  gfxtest::ReferenceDrawRotated(s, &plain, cx, cy, xs, ys, angle, additive);
  return std::memcmp(fast.dib.bits, plain.dib.bits, fast.dib.imageBytes) == 0;
}

}  // namespace

TEST_P(RotatedKernel, MatchesThePlainFormOnRandomDraws) {
  gfxtest::PrepareGraphics(200, 48);
  std::mt19937 random(11);
  auto byte = [&] { return static_cast<uint8_t>(random()); };
  for (int round = 0; round < 400; ++round) {
    const int depth = round % 4 == 0 ? 8 : 24;
    Sprite s;
    // Narrow cells and wide ones whose rows end inside a 64-pixel group.
    s.CreateSurface(1 + random() % (round % 2 ? 30 : 150), 1 + random() % 25, depth);
    for (int i = 0; i < s.dib.imageBytes; ++i) s.dib.bits[i] = byte() & (round % 3 ? 0xFF : 0x83);
    for (int i = 0; i < s.dib.paletteCount; ++i) s.dib.palette[i] = {byte(), byte(), byte(), 0};
    s.transMode = random() % 6;
    s.cellCount = 1 + random() % 2;
    s.cell = random() % 3;
    const int alphas[] = {-1, 0, 90, 255, 300};
    s.alpha = alphas[random() % 5];
    s.keyBlue = s.dib.bits[0], s.keyGreen = s.dib.bits[1], s.keyRed = s.dib.bits[2], s.keyIndex = s.dib.bits[0];
    const int scales[] = {-150, 33, 50, 100, 170, 200, 400};
    int xs = scales[random() % 7];
    const int ys = scales[random() % 7];
    int angle = static_cast<int>(random() % 1000) - 500;
    // Unturned draws: at 100 % across they take the row kernels, magnified
    // across one source row per target row; rows may still repeat.
    const int unturned[] = {0, 360, -720}, acrossScales[] = {100, 100, 130, 200, 400};
    if (round % 3 == 0) xs = acrossScales[random() % 5], angle = unturned[random() % 3];
    const int cx = static_cast<int>(random() % 250) - 25, cy = static_cast<int>(random() % 70) - 10;
    const bool additive = random() % 3 == 0;
    ASSERT_TRUE(MatchesPlainForm(s, 200, 48, random, cx, cy, xs, ys, angle, additive))
        << "round " << round << " mode " << s.transMode << " angle " << angle << " scales " << xs << "," << ys;
  }
}

TEST_P(RotatedKernel, MaskBlendsMatchThePlainFormForEveryColourAndMask) {
  // Colour value x over mask value y on a 256 x 256 cell, drawn at 200 % across
  // so that every pair is sampled, over a random target. Centred far to the
  // left, only a strip shows: such draws read the cell where it lies.
  gfxtest::PrepareGraphics(512, 256);
  Sprite s;
  s.CreateSurface(512, 256, 24);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      SetPixel(s, x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x), static_cast<uint8_t>(x ^ y)});
      SetPixel(s, 256 + x, y, {static_cast<uint8_t>(y), 0, 0});
    }
  s.transMode = 1;
  std::mt19937 random(5);
  struct Case {
    int alpha, angle, additive, centreX;
  };
  for (const Case& c : {Case{-1, 0, 0, 256}, Case{-1, 0, 1, 256}, Case{128, 0, 0, 256}, Case{128, 0, 1, 256},
                        Case{-1, 33, 0, 256}, Case{200, 33, 1, 256}, Case{-1, 0, 0, -200}, Case{-1, 0, 1, -200},
                        Case{128, 33, 0, -200}}) {
    s.alpha = c.alpha;
    EXPECT_TRUE(MatchesPlainForm(s, 512, 256, random, c.centreX, 128, 200, 100, c.angle, c.additive))
        << "alpha " << c.alpha << " angle " << c.angle << " additive " << c.additive << " centre " << c.centreX;
  }
}

TEST_P(RotatedKernel, VeryWideRowsMatchThePlainForm) {
  // Rows of more than 32767 bytes take the long form of the source offsets.
  gfxtest::PrepareGraphics(200, 48);
  std::mt19937 random(7);
  Sprite s;
  s.CreateSurface(16384, 3, 24);
  ASSERT_TRUE(s.HasImage());
  for (int i = 0; i < s.dib.imageBytes; ++i) s.dib.bits[i] = static_cast<uint8_t>(random());
  const int cases[][4] = {{1, 1, 20, 900}, {3, 2, 70, 100}};  // mode, cell count, angle, y scale
  for (const auto& c : cases) {
    s.transMode = c[0];
    s.cellCount = c[1];
    s.alpha = 150;
    EXPECT_TRUE(MatchesPlainForm(s, 200, 48, random, 100, 24, 100, c[3], c[2], 0)) << "mode " << c[0];
  }
}

// Large draws share their rows between threads in bands. A band that starts
// inside a run of repeated samples must carry the run's value on, as the
// pixel-by-pixel order does: a one-pixel-wide cell magnified so that each of
// its pixels covers many whole target rows makes every band start so.
TEST_P(RotatedKernel, DrawsSharedBetweenThreadsMatchThePlainForm) {
  gfxtest::PrepareGraphics(300, 340);
  std::mt19937 random(13);
  struct Case {
    int width, height, mode, alpha, xScale, yScale, angle, additive;
  };
  for (int threads : {1, 4}) {
    LimitRowBandThreads(threads);
    for (const Case& c : {Case{2, 8, 1, -1, 25600, 4000, 0, 0}, Case{2, 8, 1, 128, 25600, 4000, 0, 1},
                          Case{1, 8, 0, 90, 25600, 4000, 0, 0}, Case{1, 8, 3, 200, 25600, 4000, 0, 1},
                          Case{2, 8, 1, -1, 9000, 4000, 2, 0}, Case{600, 300, 1, -1, 100, 100, 33, 0},
                          Case{300, 300, 3, 128, 100, 100, 33, 1}, Case{300, 300, 0, 255, 150, 120, 200, 0}}) {
      Sprite s;
      s.CreateSurface(c.width, c.height, 24);
      for (int i = 0; i < s.dib.imageBytes; ++i) s.dib.bits[i] = static_cast<uint8_t>(random() & 0xF3);
      s.transMode = c.mode;
      s.alpha = c.alpha;
      EXPECT_TRUE(MatchesPlainForm(s, 300, 340, random, 150, 170, c.xScale, c.yScale, c.angle, c.additive))
          << "threads " << threads << " mode " << c.mode << " size " << c.width << "x" << c.height << " angle "
          << c.angle;
    }
  }
  LimitRowBandThreads(0);
}

// Draws that step little across the source are drawn in blocks of 4 x 4 target
// pixels. Cells larger than what is drawn of them (not worth packing) take the
// blocks in every mode: cut at the target's and the cell's edges, over band
// and group boundaries, with spans that differ from row to row, magnified so
// that runs of repeated samples cross blocks and rows, with keys, opacity and
// additive blending; without the byte permutes, the unblended ones take them.
TEST_P(RotatedKernel, BlockDrawsMatchThePlainFormAtTheirEdges) {
  gfxtest::PrepareGraphics(301, 203);
  std::mt19937 random(17);
  struct Case {
    int width, height, mode, alpha, xScale, yScale, angle, additive, centreX, centreY;
  };
  const Case cases[] = {
      {320, 240, 1, -1, 100, 100, 33, 0, 150, 100},   // a masked cell larger than the target
      {320, 240, 1, 128, 100, 100, 33, 1, 0, 0},      // centred on a corner
      {320, 240, 1, -1, 100, 100, 45, 0, 300, 202},   // the steepest turn at full size
      {640, 240, 1, -1, 130, 170, 290, 0, 40, 190},   // six source rows a block
      {640, 240, 1, -1, 70, 75, 45, 0, 40, 190},      // eight source rows a block
      {640, 240, 1, 200, 300, 300, 17, 1, 150, 100},  // four source rows a block, runs across blocks
      {160, 120, 3, 128, 100, 100, 33, 0, 280, 10},   // mostly off the target
      {160, 120, 0, -1, 250, 120, 60, 1, 150, 100},   // keyed, additive
      {160, 120, 2, 90, 100, 100, 200, 0, 150, 100},  // tag key under opacity
      {7, 5, 4, 255, 1700, 900, 12, 1, 150, 100},     // a tiny cell: windows cut on every side
      {1, 9, 3, 100, 9000, 2200, 1, 0, 150, 100},     // one column: every row repeats the last sample
      {3, 3, 0, -1, 6400, 6400, 90, 0, 150, 100},     // whole rows of one sample, keyed
      {320, 240, 3, -1, 100, 100, 33, 0, 150, 100},   // a copy larger than the target
      {160, 120, 0, -1, 100, 100, 33, 0, 0, 0},       // a keyed copy centred on a corner
      {5, 4, 4, -1, 1700, 900, 250, 0, 150, 100},     // a magnified keyed copy, runs across blocks and rows
  };
  for (int threads : {1, 4}) {
    LimitRowBandThreads(threads);
    for (const Case& c : cases) {
      Sprite s;
      s.CreateSurface(c.mode == 1 ? 2 * c.width : c.width, c.height, 24);
      for (int i = 0; i < s.dib.imageBytes; ++i) s.dib.bits[i] = static_cast<uint8_t>(random() & 0xF7);
      s.transMode = c.mode;
      s.alpha = c.alpha;
      s.keyBlue = s.dib.bits[0], s.keyGreen = s.dib.bits[1], s.keyRed = s.dib.bits[2];
      EXPECT_TRUE(MatchesPlainForm(s, 301, 203, random, c.centreX, c.centreY, c.xScale, c.yScale, c.angle, c.additive))
          << "threads " << threads << " mode " << c.mode << " size " << c.width << "x" << c.height << " angle "
          << c.angle << " scales " << c.xScale << "," << c.yScale;
    }
  }
  LimitRowBandThreads(0);
}

// Rows drawn in steps of several pixels: spans that end just before, on and
// after a step's end, so that tails of every length are drawn; magnified so
// that runs of repeated samples cross steps; masks of 0 and 255 beside
// others, also in cells small enough to be packed before they are drawn; with
// keys, opacity and additive blending.
TEST_P(RotatedKernel, SpanStepsAndTailsMatchThePlainForm) {
  std::mt19937 random(19);
  struct Case {
    int mode, alpha, xScale, angle, additive, cellSize = 40;
  };
  const Case cases[] = {
      {3, -1, 100, 33, 0},   // copy
      {0, -1, 100, 33, 0},   // keyed copy
      {3, 128, 100, 33, 1},  // additive under opacity
      {3, -1, 250, 20, 1},   // additive, runs of two or three samples
      {1, -1, 100, 33, 0},   // masked
      {1, 90, 800, 5, 0},    // masked under opacity, runs longer than a step
      {1, -1, 150, 60, 1},   // masked, additive
      {2, 200, 300, 160, 0}, // tag key under opacity
      {1, -1, 300, 33, 0, 6},   // a packed mask
      {1, 128, 300, 70, 1, 6},  // a packed mask under opacity, additive
  };
  for (int width : {1, 7, 8, 9, 16, 17, 23}) {
    gfxtest::PrepareGraphics(width, 12);
    for (const Case& c : cases) {
      Sprite s;
      const int n = c.cellSize;
      s.CreateSurface(c.mode == 1 ? 2 * n : n, n, 24);
      for (int i = 0; i < s.dib.imageBytes; ++i) s.dib.bits[i] = static_cast<uint8_t>(random() & 0xF1);
      if (c.mode == 1) {
        const uint8_t masks[] = {0, 255, 0, 255, 77};
        for (int y = 0; y < n; ++y)
          for (int x = n; x < 2 * n; ++x) {
            const uint8_t m = masks[random() % 5];
            SetPixel(s, x, y, {m, m, m});
          }
      }
      s.transMode = c.mode;
      s.alpha = c.alpha;
      s.keyBlue = s.dib.bits[0], s.keyGreen = s.dib.bits[1], s.keyRed = s.dib.bits[2];
      EXPECT_TRUE(MatchesPlainForm(s, width, 12, random, width / 2, 6, c.xScale, 100, c.angle, c.additive))
          << "width " << width << " mode " << c.mode << " alpha " << c.alpha << " scale " << c.xScale << " angle "
          << c.angle << " cell " << n;
    }
  }
}

// Blends whose steps are small pick their samples (masked ones colour and
// mask) from source rows loaded whole, four target pixels to a window of up
// to four rows; elsewhere they gather. Turns just off each axis step both ways
// and by rows 1 to 4; windows meet the cell's top and bottom rows (the top row
// ends the picture), its right edge and the target's edges; steps too large
// for a window (the down-scales) and cells too narrow for one gather instead.
// Unkeyed blends whose blocks of 4 x 2 pixels sample within five columns and
// rows draw two target rows at once: their blocks are cut by the spans' ends
// and by the target's right edge (where a row's 16 bytes do not fit), a band's
// last row may be drawn alone, and runs of up to four samples cross blocks.
// Each case masked, keyed and plain (opacity, additive or a copy), on one
// thread and shared between four.
TEST_P(RotatedKernel, WindowsMatchThePlainFormAtTheirEdges) {
  gfxtest::PrepareGraphics(157, 93);
  std::mt19937 random(23);
  struct Case {
    int width, height, alpha, xScale, yScale, angle, additive, centreX, centreY;
  };
  const Case cases[] = {
      {61, 37, -1, 100, 100, 1, 0, 78, 46},       // two rows a window, both step forward
      {61, 37, -1, 100, 100, 89, 0, 78, 46},      // four rows a window
      {61, 37, 128, 100, 100, 91, 1, 78, 46},     // rows step forward, columns back
      {61, 37, -1, 100, 100, 179, 1, 78, 46},     // both step back
      {61, 37, 200, 100, 100, 271, 0, 78, 46},    // rows step back
      {61, 37, -1, 100, 100, 359, 0, 78, 46},
      {61, 37, -1, 130, 100, 0, 0, 78, 46},       // unturned, scaled across: one row a window
      {61, 37, -1, 100, 100, 90, 0, 78, 46},      // no step across
      {61, 37, -1, 76, 76, 90, 0, 78, 46},        // five rows: gathered
      {61, 37, -1, 60, 70, 33, 1, 78, 46},        // five columns: gathered
      {61, 37, -1, 200, 300, 33, 0, 78, 46},      // magnified: runs of one sample cross windows
      {61, 37, 90, 100, 100, 33, 1, 0, 0},        // three rows, cut at the target's corner
      {61, 37, -1, 100, 100, 33, 0, 156, 92},     // and the opposite one
      {5, 40, -1, 100, 100, 20, 0, 78, 46},       // a narrow cell, rows of 30 bytes
      {2, 30, -1, 100, 100, 20, 0, 78, 46},       // rows too short for a window
      {141, 3, -1, 100, 100, 10, 1, 78, 46},      // a cell shorter than a window
      {61, 37, -1, 100, 100, 60, 1, 78, 46},      // five rows a two-row block
      {61, 37, 128, 100, 100, 33, 1, 150, 46},    // two-row blocks cut by the target's right edge
      {61, 37, -1, 100, 100, 213, 0, 78, 2},      // the target's top rows, turned back
      {61, 37, 90, 300, 300, 33, 0, 78, 46},      // runs of up to four samples across blocks
      {200, 120, -1, 100, 100, 327, 1, 78, 46},   // a cell larger than the target
      {9, 6, -1, 100, 100, 45, 0, 78, 46},        // a cell barely larger than a window
  };
  for (int threads : {1, 4}) {
    LimitRowBandThreads(threads);
    for (const int mode : {1, 0, 3}) {
      for (const Case& c : cases) {
        Sprite s;
        s.CreateSurface(mode == 1 ? 2 * c.width : c.width, c.height, 24);
        // Keyed cells of few colours, so that the key comes back often.
        for (int i = 0; i < s.dib.imageBytes; ++i) s.dib.bits[i] = static_cast<uint8_t>(random() & (mode == 0 ? 0x81 : 0xFF));
        s.transMode = mode;
        s.alpha = c.alpha;
        EXPECT_TRUE(MatchesPlainForm(s, 157, 93, random, c.centreX, c.centreY, c.xScale, c.yScale, c.angle, c.additive))
            << "threads " << threads << " mode " << mode << " size " << c.width << "x" << c.height << " angle " << c.angle
            << " scales " << c.xScale << "," << c.yScale;
      }
    }
  }
  LimitRowBandThreads(0);
}
