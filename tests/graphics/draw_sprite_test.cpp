// DrawSprite on small fixtures of known colours: each transparency mode and
// opacity, palettes, cells and clipping at every edge; then the row kernels
// against the table reference on random images and placements.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "graphics/blend_rows.h"
#include "tests/graphics/draw_sprite_reference.h"
#include "tests/graphics/graphics_test_support.h"

using gfxtest::Bgr;
using gfxtest::MakeSurface;
using gfxtest::PixelAt;
using gfxtest::SetPixel;

namespace {

constexpr Bgr kGrey{100, 100, 100};
constexpr Bgr kKey{255, 0, 255};
constexpr Bgr kRed{0, 0, 200};

class DrawSpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfxtest::PrepareGraphics(8, 8);
    MakeSurface(target, 8, 8, kGrey);
  }
  Sprite target;
};

// Two pixels: the key colour, then red.
void MakeKeyedPair(Sprite& s) {
  s.CreateSurface(2, 1, 24);
  SetPixel(s, 0, 0, kKey);
  SetPixel(s, 1, 0, kRed);
}

}  // namespace

TEST_F(DrawSpriteTest, ModesAndOpacityOnKnownColours) {
  struct Case {
    int mode;
    int alpha;
    Bgr first;   // target pixel under the key-coloured source pixel
    Bgr second;  // target pixel under the red source pixel
  };
  // T[128][200] + T[127][100] = 100 + 49 = 149; T[128][0] + T[127][100] = 49.
  const Case cases[] = {
      {3, -1, kKey, kRed},
      {0, -1, kGrey, kRed},
      {0, 128, kGrey, {49, 49, 149}},
      {3, 128, {49 + 128, 49, 49 + 128}, {49, 49, 149}},
      {3, 300, kKey, kRed},       // opacity kept, clamped to 255 when drawn
      {3, -50, kGrey, kGrey},     // clamped to 0
      {4, -1, kKey, kGrey},       // key is the top-right pixel
      {9, -1, kKey, kRed},        // unknown modes copy
  };
  for (const Case& c : cases) {
    MakeSurface(target, 8, 8, kGrey);
    Sprite s;
    MakeKeyedPair(s);
    s.transMode = c.mode;
    s.alpha = c.alpha;
    s.DrawSprite(&target, nullptr, 1, 1);
    EXPECT_EQ(PixelAt(target, 1, 1), c.first) << c.mode << "/" << c.alpha;
    EXPECT_EQ(PixelAt(target, 2, 1), c.second) << c.mode << "/" << c.alpha;
    EXPECT_EQ(s.alpha, c.alpha);
  }
}

TEST_F(DrawSpriteTest, TagKeyComparesAllThreeBytes) {
  Sprite s;
  MakeKeyedPair(s);
  s.transMode = 2;
  s.keyBlue = 0, s.keyGreen = 0, s.keyRed = 200;
  s.DrawSprite(&target, nullptr, 0, 0);
  EXPECT_EQ(PixelAt(target, 0, 0), kKey);
  EXPECT_EQ(PixelAt(target, 1, 0), kGrey);
}

TEST_F(DrawSpriteTest, MaskHalfSetsTransparency) {
  // Colour half: red, red, red; mask half blues 0, 255, 128.
  Sprite s;
  s.CreateSurface(6, 1, 24);
  for (int i = 0; i < 3; ++i) SetPixel(s, i, 0, kRed);
  SetPixel(s, 3, 0, {0, 0, 0});
  SetPixel(s, 4, 0, {255, 255, 255});
  SetPixel(s, 5, 0, {128, 0, 0});
  s.transMode = 1;
  s.DrawSprite(&target, nullptr, 0, 0);
  EXPECT_EQ(PixelAt(target, 0, 0), kRed) << "m = 0 copies";
  EXPECT_EQ(PixelAt(target, 1, 0), kGrey) << "m = 255 leaves the target";
  // T[128][100] + T[127][200] = 50 + 99; T[128][100] + 0 = 50.
  EXPECT_EQ(PixelAt(target, 2, 0), (Bgr{50, 50, 149}));
  EXPECT_EQ(PixelAt(target, 3, 0), kGrey) << "the mask half itself is not drawn";

  MakeSurface(target, 8, 8, kGrey);
  s.alpha = 128;  // a' = T[255-m][128]: 128, 0, 63
  s.DrawSprite(&target, nullptr, 0, 0);
  EXPECT_EQ(PixelAt(target, 0, 0), (Bgr{49, 49, 149}));
  EXPECT_EQ(PixelAt(target, 1, 0), kGrey);
  // T[63][200] + T[192][100] = 49 + 75; T[192][100] = 75.
  EXPECT_EQ(PixelAt(target, 2, 0), (Bgr{75, 75, 124}));
}

TEST_F(DrawSpriteTest, TextSpriteAddsAndSaturates) {
  MakeSurface(target, 8, 8, {255, 255, 255});
  Sprite s;
  s.CreateSurface(2, 1, 24);
  SetPixel(s, 0, 0, {200, 140, 127});
  SetPixel(s, 1, 0, {128, 0, 0});
  s.transMode = 1;
  s.isTextSprite = 1;
  s.DrawSprite(&target, nullptr, 0, 0);
  // T[128][255] = 128 plus the source saturates; the premultiplied 127 just fills.
  EXPECT_EQ(PixelAt(target, 0, 0), (Bgr{255, 255, 255})) << "text over white stays white";
  MakeSurface(target, 8, 8, kGrey);
  s.DrawSprite(&target, nullptr, 0, 0);
  EXPECT_EQ(PixelAt(target, 0, 0), (Bgr{250, 190, 177}));  // T[128][100] = 50, plus the source
}

TEST_F(DrawSpriteTest, EightBitSourcesUseThePaletteAndCompareIndices) {
  Sprite s;
  s.CreateSurface(3, 1, 8);
  s.dib.palette[7] = {1, 2, 3, 0};
  s.dib.palette[9] = {40, 50, 60, 0};
  uint8_t* row = s.dib.RowFromTop(0);
  row[0] = 7, row[1] = 9, row[2] = 7;
  s.transMode = 0;
  s.DrawSprite(&target, nullptr, 0, 0);
  EXPECT_EQ(PixelAt(target, 0, 0), kGrey);
  EXPECT_EQ(PixelAt(target, 1, 0), (Bgr{40, 50, 60}));
  EXPECT_EQ(PixelAt(target, 2, 0), kGrey);

  MakeSurface(target, 8, 8, kGrey);
  s.transMode = 1;  // mask images are drawn only from 24-bit sources
  s.DrawSprite(&target, nullptr, 0, 0);
  EXPECT_EQ(PixelAt(target, 1, 0), kGrey);
}

TEST_F(DrawSpriteTest, CellsAreClampedAndStored) {
  Sprite s;
  s.CreateSurface(3, 1, 24);
  SetPixel(s, 0, 0, {1, 1, 1});
  SetPixel(s, 1, 0, {2, 2, 2});
  SetPixel(s, 2, 0, {3, 3, 3});
  s.cellCount = 3;
  const struct {
    int cell, drawn, stored;
  } cases[] = {{1, 2, 1}, {5, 3, 2}, {-4, 1, 0}};
  for (const auto& c : cases) {
    s.cell = c.cell;
    s.DrawSprite(&target, nullptr, 0, 0);
    EXPECT_EQ(PixelAt(target, 0, 0).b, c.drawn) << c.cell;
    EXPECT_EQ(PixelAt(target, 1, 0), kGrey) << "one cell wide";
    EXPECT_EQ(s.cell, c.stored);
  }
}

TEST_F(DrawSpriteTest, ClipsAtEveryEdge) {
  Sprite s;
  MakeSurface(s, 3, 3, kRed);
  SetPixel(s, 0, 0, {1, 2, 3});  // marks the source's top-left
  // Left and top beyond the target.
  s.DrawSprite(&target, nullptr, -1, -2);
  EXPECT_EQ(PixelAt(target, 0, 0), kRed);
  EXPECT_EQ(PixelAt(target, 2, 0), kGrey);
  EXPECT_EQ(PixelAt(target, 0, 1), kGrey);
  // Right and bottom beyond the target.
  MakeSurface(target, 8, 8, kGrey);
  s.DrawSprite(&target, nullptr, 6, 7);
  EXPECT_EQ(PixelAt(target, 6, 7), (Bgr{1, 2, 3}));
  EXPECT_EQ(PixelAt(target, 7, 7), kRed);
  // A given clip, inclusive on all sides.
  MakeSurface(target, 8, 8, kGrey);
  const InclusiveRect clip{2, 2, 3, 3};
  s.DrawSprite(&target, &clip, 1, 1);
  EXPECT_EQ(PixelAt(target, 1, 1), kGrey);
  EXPECT_EQ(PixelAt(target, 2, 2), kRed);
  EXPECT_EQ(PixelAt(target, 3, 3), kRed);
  EXPECT_EQ(PixelAt(target, 4, 3), kGrey);
}

TEST_F(DrawSpriteTest, ClipIsLimitedToScreenAndTarget) {
  // A clip beyond the screen stops at the screen even on a larger target.
  Sprite big;
  MakeSurface(big, 12, 12, kGrey);
  Sprite s;
  MakeSurface(s, 12, 12, kRed);
  const InclusiveRect clip{0, 0, 100, 100};
  s.DrawSprite(&big, &clip, 0, 0);
  EXPECT_EQ(PixelAt(big, 7, 7), kRed);
  EXPECT_EQ(PixelAt(big, 8, 7), kGrey);
  EXPECT_EQ(PixelAt(big, 7, 8), kGrey);
  // And stops at a target smaller than the screen.
  Sprite small;
  MakeSurface(small, 4, 4, kGrey);
  s.DrawSprite(&small, &clip, 0, 0);
  EXPECT_EQ(PixelAt(small, 3, 3), kRed);
}

class BlendRows : public ::testing::TestWithParam<BlendKernels> {
 protected:
  void SetUp() override { LimitBlendKernels(GetParam()); }
  void TearDown() override { LimitBlendKernels(BlendKernels::kAvx512); }
};
INSTANTIATE_TEST_SUITE_P(EveryForm, BlendRows,
                         ::testing::Values(BlendKernels::kPortable, BlendKernels::kAvx2, BlendKernels::kAvx512));

TEST_P(BlendRows, KernelsMatchTheTableOverEveryPair) {
  BuildMultiplyTable();
  // Every (a, x) pair with a varying second operand, in lengths that reach the tails.
  std::vector<uint8_t> x(65536 + 7), y(65536 + 7), w(65536 + 7);
  for (size_t i = 0; i < x.size(); ++i) {
    w[i] = static_cast<uint8_t>(i >> 8);
    x[i] = static_cast<uint8_t>(i);
    y[i] = static_cast<uint8_t>(i * 7 + 3);
  }
  std::vector<uint8_t> out(x.size());
  BlendRowWeighted(out.data(), x.data(), y.data(), w.data(), out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i], MultiplyByTable(w[i], x[i]) + MultiplyByTable(255 - w[i], y[i])) << i;
  }
  std::vector<uint8_t> selected = y, keep(x.size());
  for (size_t i = 0; i < keep.size(); ++i) keep[i] = (i * 7919 >> 3) & 1 ? 255 : 0;
  SelectRow(selected.data(), x.data(), keep.data(), selected.size());
  for (size_t i = 0; i < selected.size(); ++i) ASSERT_EQ(selected[i], keep[i] ? x[i] : y[i]);
  for (int a : {0, 1, 127, 128, 254, 255}) {
    std::vector<uint8_t> dst = y;
    BlendRowConstant(dst.data(), x.data(), dst.size(), a);
    for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(dst[i], MultiplyByTable(a, x[i]) + MultiplyByTable(255 - a, y[i]));
    dst = y;
    AddRowMasked(dst.data(), x.data(), w.data(), dst.size(), a);
    for (size_t i = 0; i < dst.size(); ++i) {
      ASSERT_EQ(dst[i], std::min(255, MultiplyByTable(w[i], y[i]) + MultiplyByTable(a, x[i])));
    }
  }
}

TEST_P(BlendRows, DrawSpriteMatchesTheReferenceOnRandomImages) {
  gfxtest::PrepareGraphics(64, 48);
  std::mt19937 random(7);
  auto byte = [&] { return static_cast<uint8_t>(random()); };
  for (int round = 0; round < 300; ++round) {
    const int depth = round % 5 == 0 ? 8 : 24;
    const int w = 1 + random() % 40, h = 1 + random() % 30;
    Sprite s;
    s.CreateSurface(w, h, depth);
    for (int i = 0; i < s.dib.imageBytes; ++i) s.dib.bits[i] = byte() & (round % 3 ? 0xFF : 0x81);  // repeats make keys
    for (int i = 0; i < s.dib.paletteCount; ++i) s.dib.palette[i] = {byte(), byte(), byte(), 0};
    s.transMode = random() % 6;
    s.isTextSprite = random() % 2;
    s.cellCount = 1 + random() % 3;
    s.cell = static_cast<int>(random() % 5) - 1;
    const int alphas[] = {-1, 0, 1, 128, 254, 255, 400};
    s.alpha = alphas[random() % 7];
    s.keyBlue = s.dib.bits[0], s.keyGreen = s.dib.bits[1], s.keyRed = s.dib.bits[2], s.keyIndex = s.dib.bits[0];
    Sprite a, b;
    const int tw = 20 + random() % 60, th = 20 + random() % 40;
    a.CreateSurface(tw, th, 24);
    for (int i = 0; i < a.dib.imageBytes; ++i) a.dib.bits[i] = byte();
    b.CreateSurface(tw, th, 24);
    std::memcpy(b.dib.bits, a.dib.bits, a.dib.imageBytes);
    const int x = static_cast<int>(random() % 90) - 30, y = static_cast<int>(random() % 70) - 30;
    InclusiveRect clip{static_cast<int>(random() % 10) - 3, static_cast<int>(random() % 10) - 3,
                       static_cast<int>(random() % 90), static_cast<int>(random() % 70)};
    const InclusiveRect* clipArg = round % 2 ? &clip : nullptr;
    const int cellBefore = s.cell;
    s.DrawSprite(&a, clipArg, x, y);
    s.cell = cellBefore;
    gfxtest::ReferenceDrawSprite(s, &b, clipArg, x, y);
    ASSERT_EQ(std::memcmp(a.dib.bits, b.dib.bits, a.dib.imageBytes), 0) << "round " << round;
  }
}
