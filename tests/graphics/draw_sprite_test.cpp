// DrawSprite on small fixtures of known colours: each transparency mode and
// opacity, palettes, cells and clipping at every edge; then the row kernels
// against the table reference on random images and placements, and 8-bit
// sprites drawn again after each change to what their kept picture holds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "graphics/kernels/blend_rows.h"
#include "tests/graphics/draw_sprite_reference.h"
#include "tests/graphics/graphics_test_support.h"
#include "tests/graphics/kernel_levels.h"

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

class BlendRows : public gfxtest::KernelLevelTest {};
INSTANTIATE_TEST_SUITE_P(EveryForm, BlendRows, gfxtest::EveryKernelLevel(), gfxtest::KernelLevelTestName);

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
  // The constant blend at every opacity, every source byte against varying targets.
  for (int a = 0; a < 256; ++a) {
    std::vector<uint8_t> dst(y.begin(), y.begin() + 512 + 13);
    BlendRowConstant(dst.data(), x.data(), dst.size(), a);
    for (size_t i = 0; i < dst.size(); ++i) {
      ASSERT_EQ(dst[i], MultiplyByTable(a, x[i]) + MultiplyByTable(255 - a, y[i])) << i << " a " << a;
    }
  }
}

// The one-pass pixel kernels against the table: every (m, x) pair at a few
// opacities and every (a, m) pair, in lengths that end inside a 64-pixel group.
TEST_P(BlendRows, MaskKernelsMatchTheTableOverEveryPair) {
  BuildMultiplyTable();
  const auto T = [](int a, int v) { return static_cast<int>(MultiplyByTable(a, v)); };
  std::mt19937 random(3);
  const auto check = [&](size_t pixels, auto maskOf, auto sourceOf, int a) {
    std::vector<uint8_t> src(pixels * 3), mask(pixels * 3), dst(pixels * 3);
    for (size_t i = 0; i < pixels * 3; ++i) {
      src[i] = sourceOf(i);
      mask[i] = i % 3 ? static_cast<uint8_t>(random()) : maskOf(i / 3);  // only blue is the mask
      dst[i] = static_cast<uint8_t>(random());
    }
    std::vector<uint8_t> blend = dst, add = dst, text = dst;
    BlendRowByMask(blend.data(), src.data(), mask.data(), pixels, a);
    AddRowByMask(add.data(), src.data(), mask.data(), pixels, a);
    AddTextRow(text.data(), src.data(), mask.data(), pixels, a);
    for (size_t i = 0; i < pixels * 3; ++i) {
      const int m = mask[i / 3 * 3], w = T(255 - m, a);
      ASSERT_EQ(blend[i], T(w, src[i]) + T(255 - w, dst[i])) << "blend " << i << " a " << a;
      ASSERT_EQ(add[i], std::min(255, dst[i] + T(w, src[i]))) << "add " << i << " a " << a;
      ASSERT_EQ(text[i], std::min(255, T(m, dst[i]) + T(a, src[i]))) << "text " << i << " a " << a;
    }
  };
  for (int a : {0, 1, 128, 254, 255}) {
    check(65536 + 37, [](size_t p) { return static_cast<uint8_t>(p >> 8); },
          [](size_t i) { return static_cast<uint8_t>(i / 3 + i % 3 * 85); }, a);
  }
  for (int a = 0; a < 256; ++a) {
    check(256 + 21, [](size_t p) { return static_cast<uint8_t>(p); }, [&](size_t) { return static_cast<uint8_t>(random()); },
          a);
  }
  // Rows shorter than a group, whole groups, and rows whose last group overlaps
  // the one before by one, two or three of its vectors.
  for (size_t pixels : {1, 21, 63, 64, 65, 85, 86, 107, 128, 129, 191, 200, 641}) {
    check(pixels, [&](size_t) { return static_cast<uint8_t>(random()); }, [&](size_t) { return static_cast<uint8_t>(random()); },
          200);
  }
  // Rows whose end is transparent, where the overlapping end leaves the target as it was.
  for (size_t pixels : {40, 75, 200}) {
    for (int a : {128, 255}) {
      check(pixels, [](size_t p) { return static_cast<uint8_t>(p < 20 ? p * 13 : 255); },
            [&](size_t) { return static_cast<uint8_t>(random()); }, a);
    }
  }
}

// Every (mask, source, target) byte triple, fully opaque and at half opacity:
// the one-multiply products and the values put right at the weights' ends
// must give the table's bytes everywhere.
TEST_P(BlendRows, MaskKernelsMatchTheTableOverEveryTriple) {
  BuildMultiplyTable();
  const auto T = [](int a, int v) { return static_cast<int>(MultiplyByTable(a, v)); };
  // Pixel p: mask p / 256, source bytes p % 256; the three target bytes of a
  // pixel lie 85 apart, so 86 rows reach every target byte.
  const size_t pixels = 65536;
  std::vector<uint8_t> src(pixels * 3), mask(pixels * 3), dst(pixels * 3);
  for (size_t i = 0; i < pixels * 3; ++i) {
    src[i] = static_cast<uint8_t>(i / 3);
    mask[i] = static_cast<uint8_t>(i / 3 >> 8);
  }
  for (int a : {255, 128}) {
    for (int target = 0; target < 86; ++target) {
      for (size_t i = 0; i < pixels * 3; ++i) dst[i] = static_cast<uint8_t>(target + i % 3 * 85);
      std::vector<uint8_t> blend = dst, text = dst;
      BlendRowByMask(blend.data(), src.data(), mask.data(), pixels, a);
      AddTextRow(text.data(), src.data(), mask.data(), pixels, a);
      for (size_t i = 0; i < pixels * 3; ++i) {
        const int m = mask[i], w = T(255 - m, a);
        ASSERT_EQ(blend[i], T(w, src[i]) + T(255 - w, dst[i])) << "blend " << i << " d " << int{dst[i]} << " a " << a;
        ASSERT_EQ(text[i], std::min(255, T(m, dst[i]) + T(a, src[i]))) << "text " << i << " d " << int{dst[i]} << " a " << a;
      }
    }
  }
}

// A row blended onto itself gets every pixel from its own first value.
TEST_P(BlendRows, MaskKernelsBlendARowOntoItself) {
  BuildMultiplyTable();
  const auto T = [](int a, int v) { return static_cast<int>(MultiplyByTable(a, v)); };
  std::mt19937 random(4);
  const size_t pixels = 200;
  std::vector<uint8_t> row(pixels * 3), mask(pixels * 3);
  for (auto& b : row) b = static_cast<uint8_t>(random());
  for (auto& b : mask) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> blended = row;
  BlendRowByMask(blended.data(), blended.data(), mask.data(), pixels, 255);
  for (size_t i = 0; i < pixels * 3; ++i) {
    const int w = 255 - mask[i / 3 * 3];
    ASSERT_EQ(blended[i], T(w, row[i]) + T(255 - w, row[i])) << i;
  }
}

int T(int a, int v) { return MultiplyByTable(a, v); }

// Source pixels for the keyed kernels: key pixels in runs and alone, and
// pixels that differ from the key in one byte only.
std::vector<uint8_t> KeyedPixels(size_t pixels, uint32_t key, std::mt19937& random) {
  std::vector<uint8_t> src(pixels * 3);
  for (size_t p = 0; p < pixels; ++p) {
    uint32_t v = random() & 0xFFFFFF;
    if (random() % 3 == 0) v = key;
    if (random() % 7 == 0) v = key ^ (0x80u << (8 * (random() % 3)));
    src[p * 3] = static_cast<uint8_t>(v), src[p * 3 + 1] = static_cast<uint8_t>(v >> 8);
    src[p * 3 + 2] = static_cast<uint8_t>(v >> 16);
  }
  return src;
}

void ExpectKeyRowsMatchTheTable(const std::vector<uint8_t>& src, const std::vector<uint8_t>& dst, uint32_t k, int a) {
  const size_t pixels = src.size() / 3;
  std::vector<uint8_t> blend = dst, add = dst, copy = dst;
  KeyBlendRow24(blend.data(), src.data(), pixels, k, a);
  KeyAddRow24(add.data(), src.data(), pixels, k, a);
  if (a == 255) KeyCopyRow24(copy.data(), src.data(), pixels, k);
  for (size_t i = 0; i < pixels * 3; ++i) {
    const uint8_t* s = &src[i / 3 * 3];
    const bool isKey = static_cast<uint32_t>(s[0] | (s[1] << 8) | (s[2] << 16)) == k;
    ASSERT_EQ(blend[i], isKey ? dst[i] : T(a, src[i]) + T(255 - a, dst[i])) << i << " a " << a << " of " << pixels;
    ASSERT_EQ(add[i], isKey ? dst[i] : std::min(255, dst[i] + T(a, src[i]))) << i << " a " << a << " of " << pixels;
    if (a == 255) {
      ASSERT_EQ(copy[i], isKey ? dst[i] : src[i]) << i << " of " << pixels;
    }
  }
}

void ExpectPaletteRowsMatchTheTable(const std::vector<uint8_t>& indices, const std::vector<uint8_t>& dst,
                                    const uint8_t* palette, int k, int a) {
  const size_t pixels = indices.size();
  PalettePlanes planes;
  BuildPalettePlanes(palette, &planes);
  std::vector<uint8_t> copy = dst, blend = dst, plain = dst, plainBlend = dst;
  PaletteCopyRow8(copy.data(), indices.data(), pixels, palette, &planes, k);
  PaletteCopyRow8(plain.data(), indices.data(), pixels, palette, nullptr, k);
  PaletteBlendRow8(blend.data(), indices.data(), pixels, palette, &planes, k, a);
  PaletteBlendRow8(plainBlend.data(), indices.data(), pixels, palette, nullptr, k, a);
  for (size_t i = 0; i < pixels * 3; ++i) {
    const int index = indices[i / 3], colour = palette[index * 4 + i % 3];
    ASSERT_EQ(copy[i], index == k ? dst[i] : colour) << i << " of " << pixels;
    ASSERT_EQ(plain[i], copy[i]) << i << " of " << pixels;
    ASSERT_EQ(blend[i], index == k ? dst[i] : T(a, colour) + T(255 - a, dst[i])) << i << " a " << a << " of " << pixels;
    ASSERT_EQ(plainBlend[i], blend[i]) << i << " a " << a << " of " << pixels;
  }
}

TEST_P(BlendRows, KeyAndPaletteKernelsMatchTheTable) {
  BuildMultiplyTable();
  std::mt19937 random(5);
  // Every opacity against every source byte.
  const uint32_t key = 0x00A0B0C0;
  const size_t pixels = 256 * 3 + 45;
  const std::vector<uint8_t> src = KeyedPixels(pixels, key, random);
  std::vector<uint8_t> dst(pixels * 3);
  for (auto& d : dst) d = static_cast<uint8_t>(random());
  for (int a = 0; a < 256; ++a) {
    for (uint32_t k : {key, kNoKey24}) ExpectKeyRowsMatchTheTable(src, dst, k, a);
  }
  // Every index of a random palette, with and without a key index.
  uint8_t palette[1024];
  for (auto& b : palette) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> indices(pixels);
  for (size_t p = 0; p < pixels; ++p) indices[p] = static_cast<uint8_t>(p < 512 ? p : random());
  for (int k : {-1, 0, 77, 255, 256 + 77}) {
    for (int a : {0, 90, 255}) ExpectPaletteRowsMatchTheTable(indices, dst, palette, k, a);
  }
}

// Rows that end at every place of a vector step, in buffers of their exact
// size (a step reading or writing past the row shows under the sanitizer).
TEST_P(BlendRows, KeyAndPaletteKernelsStopAtTheRowEnd) {
  BuildMultiplyTable();
  std::mt19937 random(6);
  uint8_t palette[1024];
  for (auto& b : palette) b = static_cast<uint8_t>(random());
  const uint32_t key = 0x00102030;
  for (size_t pixels : {1, 7, 8, 10, 11, 12, 19, 31, 32, 33, 63, 64, 65, 96, 127}) {
    const std::vector<uint8_t> src = KeyedPixels(pixels, key, random);
    std::vector<uint8_t> dst(pixels * 3), indices(pixels);
    for (auto& d : dst) d = static_cast<uint8_t>(random());
    for (auto& i : indices) i = static_cast<uint8_t>(random() % 4 ? random() : 9);
    for (int a : {77, 255}) {
      ExpectKeyRowsMatchTheTable(src, dst, key, a);
      ExpectPaletteRowsMatchTheTable(indices, dst, palette, 9, a);
    }
  }
  // Rows that end in key pixels only, where the overlapping end leaves the target as it was.
  for (size_t pixels : {40, 75, 200}) {
    std::vector<uint8_t> src = KeyedPixels(pixels, key, random), dst(pixels * 3);
    for (size_t p = 20; p < pixels; ++p) src[p * 3] = 0x30, src[p * 3 + 1] = 0x20, src[p * 3 + 2] = 0x10;
    for (auto& d : dst) d = static_cast<uint8_t>(random());
    for (int a : {77, 255}) ExpectKeyRowsMatchTheTable(src, dst, key, a);
  }
}

// Rows keyed by one byte value, which only whole key pixels have, over two
// padded rows of every length up to a few vectors.
TEST_P(BlendRows, ByteKeyRowsMatchTheTable) {
  BuildMultiplyTable();
  std::mt19937 random(11);
  for (size_t pixels = 1; pixels <= 70; ++pixels) {
    for (int v : {0, 77, 255}) {
      const size_t stride = pixels * 3 + 5;
      std::vector<uint8_t> src(stride * 2), dst(stride * 2);
      for (auto& d : dst) d = static_cast<uint8_t>(random());
      for (size_t p = 0; p < src.size() / 3; ++p) {
        const bool key = random() % 2;
        for (int c = 0; c < 3; ++c) {
          uint8_t b = static_cast<uint8_t>(random());
          if (b == v) ++b;
          src[p * 3 + c] = key ? static_cast<uint8_t>(v) : b;
        }
      }
      for (int a : {-1, 0, 90, 255}) {
        std::vector<uint8_t> out = dst;
        const KeyedRows rows{out.data(), static_cast<ptrdiff_t>(stride), src.data(), static_cast<ptrdiff_t>(stride),
                             pixels, 2};
        if (a == -1) {
          ByteKeyCopyRows24(rows, static_cast<uint8_t>(v));
        } else {
          ByteKeyBlendRows24(rows, static_cast<uint8_t>(v), a);
        }
        for (size_t i = 0; i < out.size(); ++i) {
          const bool inRow = i % stride < pixels * 3, isKey = src[i] == v;
          const int drawn = a == -1 ? src[i] : T(a, src[i]) + T(255 - a, dst[i]);
          ASSERT_EQ(out[i], !inRow || isKey ? dst[i] : drawn) << i << " of " << pixels << " pixels, v " << v << " a " << a;
        }
      }
    }
  }
}

TEST_P(BlendRows, DrawSpriteMatchesTheReferenceOnRandomImages) {
  gfxtest::PrepareGraphics(320, 48);
  std::mt19937 random(7);
  auto byte = [&] { return static_cast<uint8_t>(random()); };
  for (int round = 0; round < 300; ++round) {
    const int depth = round % 5 == 0 ? 8 : 24;
    // Narrow sprites and wide ones whose rows end inside a 64-pixel group.
    const int w = round % 2 ? 1 + random() % 40 : 60 + random() % 200, h = 1 + random() % 30;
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
    const int tw = 20 + random() % (round % 2 ? 60 : 300), th = 20 + random() % 40;
    a.CreateSurface(tw, th, 24);
    for (int i = 0; i < a.dib.imageBytes; ++i) a.dib.bits[i] = byte();
    b.CreateSurface(tw, th, 24);
    std::memcpy(b.dib.bits, a.dib.bits, a.dib.imageBytes);
    const int x = static_cast<int>(random() % (round % 2 ? 90 : 300)) - 60, y = static_cast<int>(random() % 70) - 30;
    InclusiveRect clip{static_cast<int>(random() % 10) - 3, static_cast<int>(random() % 10) - 3,
                       static_cast<int>(random() % 330), static_cast<int>(random() % 70)};
    const InclusiveRect* clipArg = round % 2 ? &clip : nullptr;
    const int cellBefore = s.cell;
    s.DrawSprite(&a, clipArg, x, y);
    s.cell = cellBefore;
    gfxtest::ReferenceDrawSprite(s, &b, clipArg, x, y);
    ASSERT_EQ(std::memcmp(a.dib.bits, b.dib.bits, a.dib.imageBytes), 0) << "round " << round;
  }
}

namespace {

// Two 40x20 cells of indices 0..5 at random; index 0 is the top-left key,
// index 2 the top-right one, and index 1 has the colour of index 0. Every
// entry has green, so colours 0..255 are free for a stand-in key colour.
void FillPaletteImage(Dib& dib, uint32_t seed) {
  std::mt19937 random(seed);
  for (int i = 0; i < 256; ++i) {
    dib.palette[i] = {static_cast<uint8_t>(random()), static_cast<uint8_t>(1 + random() % 255),
                      static_cast<uint8_t>(random()), 0};
  }
  dib.palette[1] = dib.palette[0];
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) dib.RowFromTop(y)[x] = static_cast<uint8_t>(random() % 6);
  dib.RowFromTop(0)[0] = 0;
  dib.RowFromTop(0)[79] = 2;
}

void MakePaletteSprite(Sprite& s, uint32_t seed) {
  s.CreateSurface(80, 20, 8);
  FillPaletteImage(s.dib, seed);
  s.cellCount = 2;
  s.keyIndex = 3;
}

void ChangeIndices(Sprite& s, uint8_t from, uint8_t to) {
  for (int y = 0; y < s.dib.height; ++y)
    for (int x = 0; x < s.dib.width; ++x)
      if (s.dib.RowFromTop(y)[x] == from) s.dib.RowFromTop(y)[x] = to;
}

}  // namespace

// An 8-bit sprite drawn, changed, then drawn again: both draws must equal the
// reference whatever the engine kept from the first.
TEST_P(BlendRows, EightBitSpritesFollowEveryChangeBetweenDraws) {
  gfxtest::PrepareGraphics(64, 48);
  struct Case {
    const char* name;
    int mode;
    std::function<void(Sprite&)> setUp, change;
  };
  const auto none = [](Sprite&) {};
  const Case cases[] = {
      {"the key's colour shared, top left", kTransKeyTopLeft, none, none},
      {"the key's colour shared, top right", kTransKeyTopRight, none,
       [](Sprite& s) { s.dib.palette[5] = s.dib.palette[2]; }},
      {"the key's colour shared, tag key", kTransTagKey, none, [](Sprite& s) { s.dib.palette[4] = s.dib.palette[3]; }},
      {"no key", kTransOpaque, none, none},
      {"a palette entry", kTransKeyTopLeft, none, [](Sprite& s) { s.dib.palette[4] = {9, 8, 7, 0}; }},
      {"an entry takes the key's stand-in colour", kTransKeyTopLeft, none,
       [](Sprite& s) { s.dib.palette[5] = {0, 0, 0, 0}; }},
      // Every byte value in some other entry, and the key's colour and the
      // nine after it too: the stand-in is the colour 10.
      {"every byte value taken", kTransKeyTopLeft,
       [](Sprite& s) {
         for (int i = 1; i <= 10; ++i) s.dib.palette[i] = {static_cast<uint8_t>(i - 1), 0, 0, 0};
         for (int i = 11; i < 256; ++i) {
           s.dib.palette[i] = {static_cast<uint8_t>(i - 1), static_cast<uint8_t>(i - 1), 255, 0};
         }
         s.dib.palette[0] = s.dib.palette[1];
         ChangeIndices(s, 5, 200);
       },
       [](Sprite& s) { s.transMode = kTransKeyTopRight; }},
      {"pixels written", kTransKeyTopLeft, none,
       [](Sprite& s) {
         ChangeIndices(s, 4, 0);
         s.dib.PixelsChanged();
       }},
      {"the key pixel written", kTransKeyTopLeft, none,
       [](Sprite& s) {
         s.dib.RowFromTop(0)[0] = 5;
         s.dib.PixelsChanged();
       }},
      // New pixels under the same palette, straight into the sprite's bitmap
      // as the loaders put them (the new block may take the old one's place).
      {"a new image of the same size", kTransKeyTopLeft, none,
       [](Sprite& s) {
         RgbQuad palette[256];
         std::memcpy(palette, s.dib.palette, sizeof palette);
         s.dib.CreateEmptyDib(80, 20, 8);
         FillPaletteImage(s.dib, 99);
         std::memcpy(s.dib.palette, palette, sizeof palette);
       }},
      {"a bitmap taken from another", kTransKeyTopLeft, none,
       [](Sprite& s) {
         Dib other;
         other.CreateEmptyDib(80, 20, 8);
         FillPaletteImage(other, 99);
         std::memcpy(other.palette, s.dib.palette, 256 * sizeof(RgbQuad));
         s.dib.TakeBitmap(other);
       }},
      {"the cell", kTransKeyTopLeft, none, [](Sprite& s) { s.cell = 1; }},
      {"top left to top right", kTransKeyTopLeft, none, [](Sprite& s) { s.transMode = kTransKeyTopRight; }},
      {"top right to tag key", kTransKeyTopRight, none, [](Sprite& s) { s.transMode = kTransTagKey; }},
      {"tag key to no key", kTransTagKey, none, [](Sprite& s) { s.transMode = kTransOpaque; }},
      {"no key to tag key", kTransOpaque, none, [](Sprite& s) { s.transMode = kTransTagKey; }},
      {"the tag key's index", kTransTagKey, none, [](Sprite& s) { s.keyIndex = 5; }},
      {"a tag key past the palette", kTransTagKey, none, [](Sprite& s) { s.keyIndex = 256; }},
      {"the opacity", kTransKeyTopLeft, none, [](Sprite& s) { s.alpha = s.alpha == -1 ? 100 : -1; }},
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    for (int alpha : {-1, 128}) {
      SCOPED_TRACE(std::string(c.name) + (alpha == -1 ? ", opaque" : ", at opacity 128"));
      Sprite s, drawn, reference;
      MakePaletteSprite(s, 1);
      s.transMode = c.mode;
      s.alpha = alpha;
      c.setUp(s);
      drawn.CreateSurface(64, 48, 24);
      for (int i = 0; i < drawn.dib.imageBytes; ++i) drawn.dib.bits[i] = static_cast<uint8_t>(random());
      reference.CreateSurface(64, 48, 24);
      std::memcpy(reference.dib.bits, drawn.dib.bits, drawn.dib.imageBytes);
      // Cut at the left and bottom edges.
      s.DrawSprite(&drawn, nullptr, -5, 31);
      gfxtest::ReferenceDrawSprite(s, &reference, nullptr, -5, 31);
      EXPECT_EQ(std::memcmp(drawn.dib.bits, reference.dib.bits, drawn.dib.imageBytes), 0) << "first draw";
      c.change(s);
      s.DrawSprite(&drawn, nullptr, 30, -4);
      gfxtest::ReferenceDrawSprite(s, &reference, nullptr, 30, -4);
      EXPECT_EQ(std::memcmp(drawn.dib.bits, reference.dib.bits, drawn.dib.imageBytes), 0) << "second draw";
    }
  }
}

// Below the byte-permute level the first large draw keeps a 24-bit picture,
// which the cases above then exercise; the sprite's release frees it.
TEST_P(BlendRows, EightBitSpritesKeepTheirColoursBelowTheBytePermuteLevel) {
  gfxtest::PrepareGraphics(64, 48);
  Sprite s, target;
  MakePaletteSprite(s, 1);
  s.transMode = kTransKeyTopLeft;
  target.CreateSurface(64, 48, 24);
  s.DrawSprite(&target, nullptr, 0, 0);
  EXPECT_EQ(s.keptColours != nullptr, !BlendKernelsUseAvx512Vbmi());
  s.ReleaseSpriteSurface();
  EXPECT_EQ(s.keptColours, nullptr);
}
