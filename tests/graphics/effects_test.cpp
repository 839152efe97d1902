// The transitions' pure parts: what speed, cut and skipping make of an effect,
// the step plans of the stepped types, and the pixel kernels on tiny images.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/main_window.h"
#include "graphics/dib.h"
#include "graphics/effect_adjustment.h"
#include "graphics/multiply_table.h"
#include "graphics/kernels/transition_kernels.h"
#include "graphics/transition_schedules.h"
#include "graphics/transitions.h"
#include "tests/graphics/kernel_levels.h"

namespace {

using platform::ImageView;

// A small 24-bit image in the engine's layout whose bytes a test can set.
struct TinyImage {
  TinyImage(int w, int h, uint8_t fill = 0) : bytes(static_cast<size_t>(ImageView::StrideFor(w)) * h, fill) {
    view = {bytes.data(), w, h};
  }
  uint8_t* At(int x, int y) { return view.PixelAt(x, y); }
  void Set(int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t* p = At(x, y);
    p[0] = b, p[1] = g, p[2] = r;
  }
  std::vector<uint8_t> bytes;
  ImageView view;
};

TEST(EffectAdjustmentTest, SpeedCutAndSkipping) {
  using A = EffectAction;
  struct Case {
    EffectRequest in;
    A action;
    int32_t type, durationMs;
  } cases[] = {
      // type, ms, mask, speed, cut, skipping
      {{10, 1000, false, 0, 0, false}, A::kRun, 10, 1000},
      {{10, 1000, false, 1, 0, false}, A::kRun, 10, 500},
      {{10, 1000, false, 2, 0, false}, A::kRun, 1, 1000},
      {{10, 1000, false, 5, 0, false}, A::kRun, 10, 1000},  // unknown speeds act as normal
      {{10, 1000, false, 0, 0, true}, A::kRun, 10, 125},
      {{10, 1000, false, 1, 0, true}, A::kRun, 10, 62},
      {{10, 1000, false, 0, 1, true}, A::kRun, 1, 1000},
      {{10, 1000, false, 0, 1, false}, A::kRun, 10, 1000},
      {{10, -40, false, 0, 0, false}, A::kRun, 10, 0},  // never a negative wait
      {{10, 5, false, 0, 0, true}, A::kRun, 10, 0},
      {{15, 1000, false, 0, 0, false}, A::kMissingMask, 15, 1000},
      {{18, 1000, false, 0, 1, true}, A::kMissingMask, 18, 1000},  // checked before the skip cut
      {{15, 1000, false, 2, 0, false}, A::kRun, 1, 1000},         // instant needs no mask
      {{18, 1000, true, 0, 0, false}, A::kRun, 18, 1000},
      {{99, 1000, false, 0, 0, false}, A::kPlugin, 99, 1000},
      {{99, 1000, false, 0, 0, true}, A::kPlugin, 99, 1000},  // the plug-in shortens it itself
      {{99, 1000, false, 0, 1, false}, A::kPlugin, 99, 1000},
      {{99, 1000, false, 0, 1, true}, A::kRun, 1, 1000},
      {{99, 1000, false, 2, 0, false}, A::kRun, 1, 1000},
      {{-1, 1000, false, 0, 0, false}, A::kUndefined, -1, 1000},
      {{-1, 1000, false, 2, 0, false}, A::kUndefined, -1, 1000},
      {{0, 1000, false, 2, 1, true}, A::kNothing, 0, 1000},
      {{19, 1000, false, 0, 0, false}, A::kRun, 19, 1000},  // refused when dispatched
  };
  for (const Case& c : cases) {
    EffectPlan plan = AdjustEffect(c.in);
    SCOPED_TRACE(testing::Message() << "type " << c.in.type << " ms " << c.in.durationMs << " speed " << c.in.speed
                                    << " cut " << c.in.cut << " skipping " << c.in.skipping);
    EXPECT_EQ(plan.action, c.action);
    if (c.action == A::kRun) {
      EXPECT_EQ(plan.type, c.type);
      if (c.type != 1) {
        EXPECT_EQ(plan.durationMs, c.durationMs);
      }
    }
  }
}

TEST(TransitionScheduleTest, StepsWaitsAndPositions) {
  struct Case {
    int32_t type;
    int w, h;
    int32_t ms;
    int steps;
    int32_t wait;
    int first, last;
  } cases[] = {
      {2, 640, 480, 1000, 16, 62, 0, 15},    {3, 640, 480, 1000, 16, 62, 15, 0},
      {4, 640, 480, 1000, 16, 62, 0, 15},    {5, 640, 480, 1000, 16, 62, 15, 0},
      {6, 640, 480, 1000, 49, 20, 0, 1152},  {7, 640, 480, 1000, 49, 20, 1169, 17},
      {8, 640, 480, 1000, 43, 23, 0, 1008},  {9, 640, 480, 1000, 43, 23, 1009, 1},
      {6, 800, 600, 1000, 61, 26, 0, 1440},  {8, 800, 600, 1000, 53, 29, 0, 1248},
      {6, 320, 240, 1000, 25, 10, 0, 576},   {9, 320, 240, 1000, 22, 11, 504, 0},
      {11, 640, 480, 1000, 80, 12, 632, 0},  {12, 640, 480, 1000, 80, 12, 0, 632},
      {13, 640, 480, 1000, 80, 12, 474, 0},  {14, 640, 480, 1000, 80, 12, 0, 474},
      {11, 800, 600, 1000, 100, 15, 792, 0}, {14, 320, 240, 1000, 40, 6, 0, 234},
      {16, 640, 480, 1000, 6, 100, 5, 160},  {17, 640, 480, 1000, 6, 100, 160, 5},
      {16, 320, 240, 1000, 5, 200, 5, 80},   {17, 400, 300, 1000, 5, 200, 80, 5},
      {90, 640, 480, 1000, 10, 100, 0, 0},   {2, 640, 480, 15, 16, 0, 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.w << "x" << c.h);
    StepSchedule s = TransitionSchedule(c.type, c.ms, c.w, c.h);
    EXPECT_EQ(s.steps, c.steps);
    EXPECT_EQ(s.waitMs, c.wait);
    if (c.type == 90) continue;
    EXPECT_EQ(TransitionStepPosition(c.type, 0, c.w, c.h), c.first);
    EXPECT_EQ(TransitionStepPosition(c.type, c.steps - 1, c.w, c.h), c.last);
  }
}

TEST(ClampToScreenTest, AllFourEdgesComeOnTheScreen) {
  screenWidth = 640, screenHeight = 480;
  struct Case {
    InclusiveRect in, out;
  } cases[] = {
      {{-5, -7, 700, 500}, {0, 0, 639, 479}},
      {{0, 0, 640, 480}, {0, 0, 639, 479}},  // what bg leaves pending
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{30, 0, 10, 5}, {30, 0, 10, 5}},  // stays empty, so nothing is drawn
  };
  for (const Case& c : cases) {
    InclusiveRect r = ClampToScreen(&c.in);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
  InclusiveRect whole = ClampToScreen(nullptr);
  EXPECT_EQ(whole.right, 639);
  EXPECT_EQ(whole.bottom, 479);
}

class TransitionKernelTest : public testing::Test {
 protected:
  void SetUp() override { BuildMultiplyTable(); }
};

TEST_F(TransitionKernelTest, CrossFadeUpdatesEveryOtherByteFromTheRectanglesFirstByte) {
  // Rows of 4 pixels (12 bytes); the rectangle starts at an odd byte (x = 1).
  const InclusiveRect rect{1, 0, 2, 1};
  const uint8_t blended = 149;  // T[128][200] + T[127][100] = 100 + 49
  for (int parity : {0, 1}) {
    TinyImage next(4, 2, 200), old(4, 2, 100), out(4, 2, 100);
    CrossFadeStep(out.view, next.view, old.view, rect, 128, parity);
    for (int y = 0; y < 2; ++y)
      for (int b = 0; b < 12; ++b) {
        const bool inRect = b >= 3 && b < 9;
        const bool updated = inRect && (b - 3) % 2 == parity;
        EXPECT_EQ(out.At(0, y)[b], updated ? blended : 100) << "parity " << parity << " byte " << b;
      }
  }
  // The last step of the fade is the new picture exactly.
  TinyImage next(4, 2, 201), old(4, 2, 37), out(4, 2, 37);
  CrossFadeStep(out.view, next.view, old.view, {0, 0, 3, 1}, 255, 0);
  CrossFadeStep(out.view, next.view, old.view, {0, 0, 3, 1}, 255, 1);
  EXPECT_EQ(out.bytes, next.bytes);
}

TEST_F(TransitionKernelTest, MaskWipeCopiesEachPixelOnceAtItsThreshold) {
  TinyImage display(3, 1, 10), next(3, 1, 90), mask(3, 1);
  mask.Set(0, 0, 0, 0, 0);
  mask.Set(1, 0, 5, 0, 0);
  mask.Set(2, 0, 6, 0, 0);
  MaskWipeStep(display.view, next.view, mask.view, {0, 0, 2, 0}, 5);
  EXPECT_EQ(display.At(0, 0)[2], 90);
  EXPECT_EQ(display.At(1, 0)[0], 90);
  EXPECT_EQ(display.At(2, 0)[0], 10);
  EXPECT_EQ(mask.At(1, 0)[0], 255);
  // A copied pixel is not copied again.
  display.Set(0, 0, 1, 1, 1);
  MaskWipeStep(display.view, next.view, mask.view, {0, 0, 2, 0}, 6);
  EXPECT_EQ(display.At(0, 0)[0], 1);
  EXPECT_EQ(display.At(2, 0)[1], 90);
}

TEST_F(TransitionKernelTest, SoftMaskFadeBlendsTheBandAndKeepsFinishedPixels) {
  TinyImage display(3, 1, 0), next(3, 1, 255), old(3, 1, 0), mask(3, 1);
  mask.Set(0, 0, 0, 0, 0);
  mask.Set(1, 0, 100, 0, 0);
  mask.Set(2, 0, 200, 0, 0);
  SoftMaskFadeStep(display.view, next.view, old.view, mask.view, {0, 0, 2, 0}, 150);
  EXPECT_EQ(display.At(0, 0)[0], 150);  // dl 150: T[150][255] + T[105][0]
  EXPECT_EQ(display.At(1, 0)[1], 50);
  EXPECT_EQ(display.At(2, 0)[2], 0);  // not reached yet
  SoftMaskFadeStep(display.view, next.view, old.view, mask.view, {0, 0, 2, 0}, 300);
  EXPECT_EQ(display.At(0, 0)[0], 255);
  EXPECT_EQ(display.At(1, 0)[0], 200);
  EXPECT_EQ(display.At(2, 0)[0], 100);
  SoftMaskFadeStep(display.view, next.view, old.view, mask.view, {0, 0, 2, 0}, 511);
  for (int b = 0; b < 9; ++b) EXPECT_EQ(display.bytes[b], 255) << b;
}

// The transition kernels at every level against the multiply table and the
// plain loops; a level this processor lacks is reported skipped.
class TransitionKernelLevels : public gfxtest::KernelLevelTest {
 protected:
  void SetUp() override {
    gfxtest::KernelLevelTest::SetUp();
    BuildMultiplyTable();
  }
};

INSTANTIATE_TEST_SUITE_P(Kernels, TransitionKernelLevels, gfxtest::EveryKernelLevel(), gfxtest::KernelLevelTestName);

// Every (weight, byte) pair.
TEST_P(TransitionKernelLevels, CrossFadeMatchesTheTableForEveryPair) {
  // 256 x 1 pixels: byte b of the row holds b & 255 in the new picture and a
  // scrambled value in the old; the rectangle starts at an odd byte.
  const int w = 256;
  TinyImage next(w, 1), old(w, 1);
  for (int b = 0; b < w * 3; ++b) {
    next.bytes[b] = static_cast<uint8_t>(b);
    old.bytes[b] = static_cast<uint8_t>(b * 77 + 13);
  }
  const InclusiveRect rect{1, 0, w - 1, 0};
  for (int a = 0; a < 256; ++a) {
    TinyImage out = old;
    out.view.bits = out.bytes.data();
    CrossFadeStep(out.view, next.view, old.view, rect, a, a & 1);
    for (int b = 3; b < w * 3; ++b) {
      const bool updated = (b - 3) % 2 == (a & 1);
      const int expected = updated ? MultiplyByTable(a, next.bytes[b]) + MultiplyByTable(255 - a, old.bytes[b])
                                   : old.bytes[b];
      ASSERT_EQ(out.bytes[b], expected) << "alpha " << a << " byte " << b;
    }
  }
}

// The soft fade at every kernel level against the multiply table, for every
// (weight, byte) pair in both pictures: pixel x has mask value x, so levels
// 255 and 256 give the row every weight below and past 255 (two ways of
// working the weight out), and the 86 rows give each pixel every byte value
// in the new picture (3 row + channel + x) and the old (its reverse). The
// other levels reach the clamps and the groups that are all finished or all
// unreached. The rectangle leaves out the first pixel and ends in a short group.
TEST_P(TransitionKernelLevels, SoftMaskFadeMatchesTheTableForEveryWeightAndByte) {
  const int w = 256, h = 86;
  TinyImage next(w, h), old(w, h), mask(w, h), display(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto value = [&](int c) { return static_cast<uint8_t>(3 * y + c + x); };
      next.Set(x, y, value(0), value(1), value(2));
      old.Set(x, y, static_cast<uint8_t>(255 - value(2)), static_cast<uint8_t>(255 - value(0)),
              static_cast<uint8_t>(255 - value(1)));
      mask.Set(x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7);
    }
  const InclusiveRect rect{1, 0, w - 1, h - 1};
  for (int level : {-3, 0, 1, 100, 254, 255, 256, 257, 300, 509, 510, 511, 520}) {
    TinyImage expected(w, h, 99);
    for (int y = 0; y < h; ++y)
      for (int x = 1; x < w; ++x) {
        const int dl = std::clamp(level - x, 0, 255);
        for (int c = 0; c < 3; ++c) {
          expected.At(x, y)[c] =
              static_cast<uint8_t>(MultiplyByTable(dl, next.At(x, y)[c]) + MultiplyByTable(255 - dl, old.At(x, y)[c]));
        }
      }
    std::fill(display.bytes.begin(), display.bytes.end(), uint8_t{99});
    SoftMaskFadeStep(display.view, next.view, old.view, mask.view, rect, level);
    const auto wrong = std::mismatch(display.bytes.begin(), display.bytes.end(), expected.bytes.begin());
    ASSERT_TRUE(wrong.first == display.bytes.end())
        << "level " << level << " byte " << (wrong.first - display.bytes.begin()) << ": " << int{*wrong.first}
        << " for " << int{*wrong.second};
  }
}

// Each step against the rule itself: inside the rectangle, a pixel whose mask
// value is at most the threshold takes the new picture and its mask value
// becomes 255; nothing else changes. Mask values cover the groups whose
// pixels all wait, all hit, or some of each.
TEST_P(TransitionKernelLevels, MaskWipeTakesThePixelsAtMostTheThreshold) {
  const int w = 101;  // groups of 16 and 32, and a tail
  TinyImage next(w, 2, 0), mask(w, 2), display(w, 2, 9);
  for (size_t i = 0; i < next.bytes.size(); ++i) {
    next.bytes[i] = static_cast<uint8_t>(i * 5 + 1);
    mask.bytes[i] = static_cast<uint8_t>(i * 37 + i / 7);
  }
  for (int x = 40; x < 72; ++x) mask.At(x, 1)[0] = 250;  // groups that wait until the last step
  TinyImage expectedDisplay = display, expectedMask = mask;
  expectedDisplay.view.bits = expectedDisplay.bytes.data();
  expectedMask.view.bits = expectedMask.bytes.data();
  for (int threshold : {-1, 0, 1, 38, 75, 112, 149, 186, 223, 254, 255}) {
    for (int y = 0; y < 2; ++y)
      for (int x = 3; x < w; ++x) {
        if (expectedMask.At(x, y)[0] > threshold) continue;
        std::copy_n(next.At(x, y), 3, expectedDisplay.At(x, y));
        expectedMask.At(x, y)[0] = 255;
      }
    MaskWipeStep(display.view, next.view, mask.view, {3, 0, w - 1, 1}, threshold);
    ASSERT_EQ(display.bytes, expectedDisplay.bytes) << "threshold " << threshold;
    ASSERT_EQ(mask.bytes, expectedMask.bytes) << "threshold " << threshold;
  }
}

TEST_F(TransitionKernelTest, MosaicBlocksStartAtTheBottomLeftAndTakeThatPixel) {
  // Pixel (x, y) of the source has blue = 4y + x; blocks of 2 on a 4 x 3 image.
  TinyImage source(4, 3), target(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) source.Set(x, y, static_cast<uint8_t>(4 * y + x), 0, 0);
  FillMosaic(target.view, source.view, 2);
  const int expected[3][4] = {{0, 0, 2, 2}, {8, 8, 10, 10}, {8, 8, 10, 10}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.At(x, y)[0], expected[y][x]) << x << "," << y;
}

TEST_F(TransitionKernelTest, MaskTilesItsFirstCellAndAnEmptyMaskIsZero) {
  Dib target, mask;
  ASSERT_TRUE(target.CreateEmptyDib(5, 3, 24));
  ASSERT_TRUE(mask.CreateEmptyDib(4, 2, 24));  // two cells of 2 x 2
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) mask.RowFromTop(y)[x * 3] = static_cast<uint8_t>(x < 2 ? 10 * y + x + 1 : 99);
  TileMask(&target, &mask, 2);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(target.RowFromTop(y)[x * 3], 10 * (y % 2) + x % 2 + 1) << x << "," << y;

  for (int cellWidth : {2, 0}) {
    std::fill(target.bits, target.bits + target.imageBytes, 77);
    TileMask(&target, cellWidth ? nullptr : &mask, cellWidth);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(target.RowFromTop(y)[12], 0);
  }
}

TEST_F(TransitionKernelTest, ScrollKeepsTheVacatedStrip) {
  TinyImage image(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) image.Set(x, y, static_cast<uint8_t>(4 * y + x), 0, 0);
  struct Case {
    int dx, dy;
    int expected[3][4];
  } cases[] = {
      {2, 0, {{0, 1, 0, 1}, {4, 5, 4, 5}, {8, 9, 8, 9}}},
      {-1, 0, {{1, 2, 3, 3}, {5, 6, 7, 7}, {9, 10, 11, 11}}},
      {0, 1, {{0, 1, 2, 3}, {0, 1, 2, 3}, {4, 5, 6, 7}}},
      {0, -2, {{8, 9, 10, 11}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
  };
  for (const Case& c : cases) {
    TinyImage copy = image;
    copy.view.bits = copy.bytes.data();
    ScrollImage(copy.view, c.dx, c.dy);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(copy.At(x, y)[0], c.expected[y][x]) << c.dx << "," << c.dy << " at " << x << "," << y;
  }
}

TEST_F(TransitionKernelTest, CopiesAreClippedOnBothSides) {
  TinyImage source(3, 3, 9), target(4, 2, 0);
  CopyImageRect(target.view, -1, 1, source.view, 0, 0, 10, 10);  // source x 1.. lands at x 0..1, row 1 only
  EXPECT_EQ(target.At(0, 1)[0], 9);
  EXPECT_EQ(target.At(1, 1)[0], 9);
  EXPECT_EQ(target.At(2, 1)[0], 0);
  EXPECT_EQ(target.At(0, 0)[0], 0);
  CopyImageRect(target.view, 0, 0, source.view, -5, -5, 2, 2);  // wholly outside the source
  EXPECT_EQ(target.At(0, 0)[0], 0);
}

}  // namespace
