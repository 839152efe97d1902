// The redraw rectangle's arithmetic: union and screen limits, and the
// rectangles of numbered and second-kind sprites.
#include "graphics/dirty_rect.h"

#include <gtest/gtest.h>

#include "graphics/layer_state.h"
#include "tests/graphics/graphics_test_support.h"

namespace {

struct UnionCase {
  const char* name;
  std::vector<InclusiveRect> added;
  InclusiveRect expected;
};

class DirtyRectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfxtest::PrepareGraphics(640, 480);
    ClearDirtyRect();
  }
  void TearDown() override {
    ClearDirtyRect();
    sharedSurfaces.sprites[7].ResetSprite();
    sharedSurfaces.sprites2[3].sprite.ResetSprite();
  }
};

void ExpectRect(const InclusiveRect& r, const InclusiveRect& e) {
  EXPECT_EQ(r.left, e.left);
  EXPECT_EQ(r.top, e.top);
  EXPECT_EQ(r.right, e.right);
  EXPECT_EQ(r.bottom, e.bottom);
}

TEST_F(DirtyRectTest, UnitesThenLimitsToTheScreen) {
  const UnionCase cases[] = {
      {"beyond every edge", {{-10, -10, 5000, 5000}}, {0, 0, 639, 479}},
      {"two areas", {{10, 10, 20, 20}, {5, 30, 8, 40}}, {5, 10, 20, 40}},
      {"inside one another", {{10, 10, 100, 100}, {20, 20, 30, 30}}, {10, 10, 100, 100}},
      // An all-zero rectangle reads as nothing pending, so the next one replaces it.
      {"after the pixel 0,0", {{0, 0, 0, 0}, {50, 60, 70, 80}}, {50, 60, 70, 80}},
      {"clamped part stays clamped", {{-5, 10, 700, 20}, {100, 5, 110, 15}}, {0, 5, 639, 20}},
  };
  for (const UnionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDirtyRect();
    for (const InclusiveRect& r : c.added) AddDirtyRect(r.left, r.top, r.right, r.bottom);
    ExpectRect(dirtyRect, c.expected);
  }
}

TEST_F(DirtyRectTest, EmptyAfterClear) {
  AddDirtyRect(1, 2, 3, 4);
  EXPECT_FALSE(IsDirtyRectEmpty());
  ClearDirtyRect();
  EXPECT_TRUE(IsDirtyRectEmpty());
}

TEST_F(DirtyRectTest, NumberedSpriteCoversOneCellAndAPixelMore) {
  gfxtest::MakeSurface(sharedSurfaces.sprites[7], 90, 20, {});
  sharedSurfaces.sprites[7].cellCount = 3;  // cells 30 wide
  layerState.scene.spriteX[7] = 100;
  layerState.scene.spriteY[7] = 50;
  AddSpriteDirtyRect(7);
  ExpectRect(dirtyRect, {100, 50, 131, 71});

  // Mode 1 draws only the colour half of each cell.
  ClearDirtyRect();
  sharedSurfaces.sprites[7].transMode = kTransColourAndMask;
  AddSpriteDirtyRect(7);
  ExpectRect(dirtyRect, {100, 50, 116, 71});
}

TEST_F(DirtyRectTest, SecondKindSpriteCoversTheSquareOfItsDiagonal) {
  Sprite2& record = sharedSurfaces.sprites2[3];
  gfxtest::MakeSurface(record.sprite, 60, 80, {});
  record.x = 300;
  record.y = 200;
  record.xScale = 50;   // 30 wide
  record.yScale = 50;   // 40 high: diagonal 50, +1 = 51, half 25
  AddSprite2DirtyRect(3);
  ExpectRect(dirtyRect, {275, 175, 325, 225});

  ClearDirtyRect();
  record.xScale = 0;
  record.yScale = 0;  // nothing but the centre pixel's square of 1: half 0
  AddSprite2DirtyRect(3);
  ExpectRect(dirtyRect, {300, 200, 300, 200});
}

}  // namespace
