// The compositor on small screens of solid-colour layers: the stacking order
// around the standing images, every switch that leaves a layer out, the
// background box, the opaque-cover shortcut, filters and the seams' places.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/compose_screen.h"
#include "graphics/compositor_seams.h"
#include "graphics/dirty_rect.h"
#include "graphics/layer_state.h"
#include "graphics/layer_screen_filters.h"
#include "graphics/shared_surfaces.h"
#include "tests/graphics/graphics_test_support.h"

using gfxtest::Bgr;
using gfxtest::MakeSurface;
using gfxtest::PixelAt;

namespace {

// Twelve columns leave room for one starting column per layer in the stacking tests.
constexpr int kWidth = 12;
constexpr int kHeight = 4;
constexpr Bgr kBackground{10, 10, 10};
// newSurface is filled with kStale before each composition, so any pixel still showing it was
// never rebuilt.
constexpr Bgr kStale{1, 2, 3};
// One distinct colour per layer of a test.
constexpr Bgr kColours[] = {{0, 0, 200}, {0, 200, 0},   {200, 0, 0},   {0, 200, 200}, {200, 200, 0},
                            {200, 0, 200}, {90, 90, 90}, {30, 60, 120}, {120, 60, 30}, {250, 250, 250}};

// What the seams saw during one composition.
struct SeamLog {
  // Seam names in the order they were called.
  std::vector<std::string> calls;
  // Slots drawLayer was called with, in order.
  std::vector<int> layerSlots;
  // The last area drawLayer received, right and bottom excluded.
  InclusiveRect layerRect;
  // SetUp points the seams at these two, so a test sets the window's state here.
  int32_t textWindowVisible = 0;
  int32_t textWindowErased = 0;
  bool marks = false;  // the text window and bars mark their pixels
};
// The seams are captureless lambdas, so they reach the log through this global.
SeamLog seamLog;

// The text window and the overlays mark their own pixel, so their place in
// the stack shows in the picture.
constexpr int kTextWindowX = 10;
// Negative would change either grey, so finding them intact after a filter shows the overlay drew
// after it.
constexpr Bgr kTextWindowColour{77, 77, 77};
constexpr Bgr kBarColour{66, 66, 66};

// Each test gets a fresh layer state, hooked seams, a stale newSurface and a solid background; the
// shared surfaces are global, so TearDown must clear every one a test touched.
class CompositorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfxtest::PrepareGraphics(kWidth, kHeight);
    layerState = LayerState{};
    ResetLayerState();
    // The reset must come before the hooks below, or it would wipe them.
    ResetCompositorSeams();
    seamLog = SeamLog{};
    compositorSeams.textWindowVisible = &seamLog.textWindowVisible;
    compositorSeams.textWindowErased = &seamLog.textWindowErased;
    compositorSeams.composeTextWindow = [](const InclusiveRect&) {
      seamLog.calls.push_back("text");
      if (seamLog.marks) gfxtest::SetPixel(sharedSurfaces.newSurface, kTextWindowX, 0, kTextWindowColour);
    };
    compositorSeams.drawBarOverlays = [](const InclusiveRect&) {
      seamLog.calls.push_back("bars");
      if (seamLog.marks) gfxtest::SetPixel(sharedSurfaces.newSurface, kTextWindowX + 1, 0, kBarColour);
    };
    compositorSeams.drawNumberOverlays = [](const InclusiveRect&) { seamLog.calls.push_back("numbers"); };
    MakeSurface(sharedSurfaces.newSurface, kWidth, kHeight, kStale);
    MakeSurface(sharedSurfaces.backgroundSurface, kWidth, kHeight, kBackground);
  }
  void TearDown() override {
    // Only numbered sprites listed in used are reset; standing images and second-kind sprites are
    // all reset whatever the test used.
    for (int n : used) sharedSurfaces.sprites[n].ResetSprite();
    for (Sprite& s : sharedSurfaces.standingSurfaces) s.ResetSprite();
    for (Sprite2& s : sharedSurfaces.sprites2) s.sprite.ResetSprite();
    sharedSurfaces.newSurface.ResetSprite();
    sharedSurfaces.backgroundSurface.ResetSprite();
    layerState = LayerState{};
    ResetLayerState();
    ResetCompositorSeams();
  }

  // A shown opaque sprite of one colour from column x to the right edge.
  void PlaceSprite(int n, int x, Bgr colour) {
    // The name must be non-empty and the visible flag set, or the compositor skips the sprite;
    // spanning to the right edge means column x shows this layer unless one drawn later starts at
    // or before x.
    MakeSurface(sharedSurfaces.sprites[n], kWidth - x, kHeight, colour);
    std::strcpy(layerState.spriteNames[n], "fixture");
    layerState.scene.spriteX[n] = x;
    layerState.scene.spriteY[n] = 0;
    layerState.spriteVisible[n] = 1;
    used.push_back(n);
  }
  // A standing image from column x, to the right edge unless a width is given.
  void PlaceStanding(int slot, int x, Bgr colour, int width = 0) {
    // A standing image needs only a non-empty name, and TearDown resets every standing surface, so
    // nothing is added to used.
    MakeSurface(sharedSurfaces.standingSurfaces[slot], width > 0 ? width : kWidth - x, kHeight, colour);
    std::strcpy(layerState.scene.standingNames[slot], "fixture");
    layerState.standingX[slot] = x;
    layerState.standingY[slot] = 0;
  }
  // A null rectangle composes the whole screen.
  void Compose(const InclusiveRect* rect = nullptr) { ComposeScreenRect(rect); }
  // Row 1 is read, so the marks the seams paint on row 0 never reach it.
  Bgr Row(int x) const { return PixelAt(sharedSurfaces.newSurface, x, 1); }

  std::vector<int> used;
  MainWindow window;
};

TEST_F(CompositorTest, StacksSpritesAroundTheStandingImages) {
  // Layer k (bottom first) starts at column k + 1, so column k + 1 shows it.
  PlaceSprite(999, 1, kColours[0]);
  // With the default standingZ of 499, sprites 999 and 500 lie under the standing images and 499,
  // 1 and 0 above; within each group the higher number is drawn first, so sprite 0 ends on top.
  PlaceSprite(500, 2, kColours[1]);
  PlaceStanding(0, 3, kColours[2]);
  PlaceStanding(1, 4, kColours[3]);
  PlaceStanding(2, 5, kColours[4]);
  PlaceSprite(499, 6, kColours[5]);
  PlaceSprite(1, 7, kColours[6]);
  PlaceSprite(0, 8, kColours[7]);
  Compose();
  // No layer starts at column 0.
  EXPECT_EQ(Row(0), kBackground);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(Row(k + 1), kColours[k]) << "layer " << k;
}

TEST_F(CompositorTest, StandingZMovesTheBoundary) {
  PlaceSprite(20, 1, kColours[0]);
  PlaceStanding(1, 2, kColours[1]);
  PlaceSprite(10, 3, kColours[2]);
  Compose();
  EXPECT_EQ(Row(2), kColours[0]) << "with 499 both sprites are above";
  // Sprites numbered above standingZ go under the standing images: 20 now does, 10 stays above.
  layerState.standingZ = 15;
  Compose();
  EXPECT_EQ(Row(1), kColours[0]);
  EXPECT_EQ(Row(2), kColours[1]) << "sprite 20 is under the standing image";
  EXPECT_EQ(Row(3), kColours[2]) << "sprite 10 above it";
}

TEST_F(CompositorTest, StandingOrderPutsTheFirstLetterOnTop) {
  // Left covers columns 1-6, centre 3-8, right 5-10: column 3 shows left
  // against centre, 5 the top of all three, 7 centre against right.
  const Bgr L = kColours[0], C = kColours[1], R = kColours[2], _ = kBackground;
  struct Case {
    const char* order;
    Bgr columns[5];  // 1, 3, 5, 7, 9
  };
  // An empty order draws left, centre, right, so right lies on top; with letters the first is
  // drawn last and lies on top, case is ignored, and slots with no letter are left out.
  const Case cases[] = {
      {"", {L, C, R, R, R}},     // left, centre, right: right on top
      {"LCR", {L, L, L, C, R}},  // right first, left last
      {"lcr", {L, L, L, C, R}},
      {"R", {_, _, R, R, R}},    // a letter not given draws nothing
      {"CL", {L, C, C, C, _}},
      {"XLC", {L, L, L, C, _}},  // an unknown letter draws nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    std::strcpy(layerState.scene.standingOrder, c.order);
    // The images are made again each case; only the order changes.
    PlaceStanding(0, 1, L, 6);
    PlaceStanding(1, 3, C, 6);
    PlaceStanding(2, 5, R, 6);
    Compose();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Row(1 + 2 * i), c.columns[i]) << "column " << 1 + 2 * i;
  }
}

TEST_F(CompositorTest, StaleOrderBytesPastTheEndAreNotRead) {
  std::strcpy(layerState.scene.standingOrder, "LCR");
  layerState.scene.standingOrder[1] = '\0';  // "L" over a longer order keeps "R" in the buffer
  PlaceStanding(2, 1, kColours[2]);
  Compose();
  // Only slot 2 is placed and its "R" sits after the terminator, so a background column shows
  // reading stopped there.
  EXPECT_EQ(Row(1), kBackground);
}

TEST_F(CompositorTest, HidingSwitchesLeaveSpritesOut) {
  PlaceSprite(999, 1, kColours[0]);
  PlaceStanding(0, 2, kColours[1]);
  // Sprites 5 and 12 both lie above the standing image and 5 lies over 12, so column 4 shows
  // sprite 5 whenever 5 is shown.
  PlaceSprite(5, 3, kColours[2]);
  PlaceSprite(12, 4, kColours[3]);
  struct Case {
    const char* name;
    int32_t allHidden, keepStanding, first, last;
    Bgr columns[4];  // 1, 2, 3, 4
  };
  const Bgr _ = kBackground;
  // allsphide hides the standing image too unless noEraseStanding keeps it; the sphide range is
  // inclusive at both ends, and one with first above last hides nothing.
  const Case cases[] = {
      {"nothing hidden", 0, 0, kNoHiddenFirst, kNoHiddenLast, {kColours[0], kColours[1], kColours[2], kColours[2]}},
      {"allsphide", 1, 0, kNoHiddenFirst, kNoHiddenLast, {_, _, _, _}},
      {"allsphide, noteraseman", 1, 1, kNoHiddenFirst, kNoHiddenLast, {_, kColours[1], kColours[1], kColours[1]}},
      {"sphide 5,12", 0, 0, 5, 12, {kColours[0], kColours[1], kColours[1], kColours[1]}},
      {"sphide 6,12", 0, 0, 6, 12, {kColours[0], kColours[1], kColours[2], kColours[2]}},
      {"sphide 12,5 is empty", 0, 0, 12, 5, {kColours[0], kColours[1], kColours[2], kColours[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case sets all four switches, so none leaks into the next.
    layerState.scene.allSpritesHidden = c.allHidden;
    layerState.noEraseStanding = c.keepStanding;
    layerState.scene.hiddenSpriteFirst = c.first;
    layerState.scene.hiddenSpriteLast = c.last;
    Compose();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Row(1 + i), c.columns[i]) << "column " << 1 + i;
  }
}

TEST_F(CompositorTest, EmptyNamesAndHiddenSpritesAreNotDrawn) {
  PlaceSprite(3, 1, kColours[0]);
  PlaceSprite(4, 2, kColours[1]);
  // Sprite 3 keeps its surface and visible flag but has an empty name; sprite 4 has a name but is
  // hidden.
  layerState.spriteNames[3][0] = '\0';
  layerState.spriteVisible[4] = 0;
  Compose();
  EXPECT_EQ(Row(1), kBackground);
  EXPECT_EQ(Row(2), kBackground);
}

TEST_F(CompositorTest, ModeVeskDropsLowSpritesAndOverlaysWithAnErasedWindow) {
  PlaceSprite(9, 1, kColours[0]);
  PlaceSprite(10, 2, kColours[1]);
  // With the window erased, mode_vesk drops sprite 9, keeps sprite 10 and calls no overlay seam;
  // the text seam never runs here as the window is not visible.
  layerState.lowSpritesWithWindow = 1;
  seamLog.textWindowErased = 1;
  Compose();
  EXPECT_EQ(Row(1), kBackground) << "sprite 9 goes with the window";
  EXPECT_EQ(Row(2), kColours[1]);
  EXPECT_EQ(seamLog.calls, std::vector<std::string>{});

  // Once the window is back, sprite 9 returns and the bars seam runs before the numbers seam.
  seamLog.textWindowErased = 0;
  Compose();
  EXPECT_EQ(Row(1), kColours[0]);
  EXPECT_EQ(seamLog.calls, (std::vector<std::string>{"bars", "numbers"}));

  // Without mode_vesk an erased window keeps every sprite and the overlays.
  layerState.lowSpritesWithWindow = 0;
  seamLog.textWindowErased = 1;
  seamLog.calls.clear();
  Compose();
  EXPECT_EQ(Row(1), kColours[0]);
  EXPECT_EQ(seamLog.calls, (std::vector<std::string>{"bars", "numbers"}));
}

TEST_F(CompositorTest, OnlyTheRectangleAndOnePixelMoreIsRebuilt) {
  // Right and bottom gain one pixel, so {2, 1, 4, 1} rebuilds columns 2 to 5 and rows 1 to 2, and
  // every pixel outside stays stale.
  const InclusiveRect rect{2, 1, 4, 1};  // columns 2..5, rows 1..2
  Compose(&rect);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 2 && x <= 5 && y >= 1 && y <= 2;
      EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, x, y), inside ? kBackground : kStale) << x << "," << y;
    }
  }
  // Sprites are clipped to the same area.
  PlaceSprite(0, 0, kColours[0]);
  // The corner area {10, 2, 11, 3} grows to column 12 and row 4, which the screen cuts off; column
  // 9 lies outside it and stays stale even under sprite 0.
  const InclusiveRect corner{kWidth - 2, kHeight - 2, kWidth - 1, kHeight - 1};
  Compose(&corner);
  EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, kWidth - 1, kHeight - 1), kColours[0]);
  EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, kWidth - 3, kHeight - 1), kStale);
}

TEST_F(CompositorTest, RectanglesOutsideTheScreenComposeNothing) {
  // Column 12 is the first past the screen.
  const InclusiveRect beyond{kWidth, 0, kWidth + 5, 2};
  const InclusiveRect reversed{5, 2, 3, 2};  // right < left - 1: width below 1
  Compose(&beyond);
  Compose(&reversed);
  // Only row 1 is checked; neither call may touch it.
  for (int x = 0; x < kWidth; ++x) EXPECT_EQ(Row(x), kStale) << x;
}

TEST_F(CompositorTest, BackgroundBoxShowsTheImageAtItsCornerOnlyInside) {
  // A background with a distinct colour per column.
  sharedSurfaces.backgroundSurface.CreateSurface(kWidth, kHeight, 24);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      gfxtest::SetPixel(sharedSurfaces.backgroundSurface, x, y, {uint8_t(x + 100), uint8_t(y), 0});
  layerState.bgAreaX = 3;
  layerState.bgAreaYWH[0] = 1;  // top
  layerState.bgAreaYWH[1] = 4;  // width: columns 3..6
  layerState.bgAreaYWH[2] = 2;  // height: rows 1..2
  // Inside the box the background image is shifted so its top-left pixel lands on the box's
  // corner, as pixel (4, 2) showing background (1, 1) = {101, 1, 0}; outside it the screen is
  // black, neither background nor stale.
  Compose();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 3 && x <= 6 && y >= 1 && y <= 2;
      const Bgr expected = inside ? Bgr{uint8_t(x - 3 + 100), uint8_t(y - 1), 0} : Bgr{};
      EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, x, y), expected) << x << "," << y;
    }
  }
  // A part of the box: the image keeps its place.
  MakeSurface(sharedSurfaces.newSurface, kWidth, kHeight, kStale);
  // {5, 2, 8, 2} covers columns 5 to 9 and rows 2 to 3: (5, 2) still shows background (2, 1), (7,
  // 2) lies outside the box and turns black, and (4, 2) lies outside the area.
  const InclusiveRect rect{5, 2, 8, 2};
  Compose(&rect);
  EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, 5, 2), (Bgr{102, 1, 0}));
  EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, 7, 2), Bgr{});
  EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, 4, 2), kStale);
}

TEST_F(CompositorTest, OpaqueCoverGivesTheSamePictureAsDrawingTheBackground) {
  struct Case {
    const char* name;
    int32_t alpha;
    int32_t transMode;
    Bgr expected;
  };
  const Bgr cover{200, 100, 0};
  // T[254][200] + T[1][10] = 199 + 0, T[254][100] + 0 = 99.
  const Case cases[] = {
      {"opaque 255", 255, kTransOpaque, cover},
      {"unset opacity", -1, kTransOpaque, cover},
      {"opacity 254 blends the background", 254, kTransOpaque, {199, 99, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs first with sprite 0 as the cover, then with standing slot 1, and every column
    // of row 1 must match.
    for (bool standing : {false, true}) {
      Sprite& image = standing ? sharedSurfaces.standingSurfaces[1] : sharedSurfaces.sprites[0];
      if (standing) {
        // The sprite is removed and unnamed so only the standing image covers the screen.
        sharedSurfaces.sprites[0].ResetSprite();
        layerState.spriteNames[0][0] = '\0';
        PlaceStanding(1, 0, cover);
      } else {
        PlaceSprite(0, 0, cover);
      }
      // Opacity and mode are set after placing, on the surface just made.
      image.alpha = c.alpha;
      image.transMode = c.transMode;
      MakeSurface(sharedSurfaces.newSurface, kWidth, kHeight, kStale);
      Compose();
      for (int x = 0; x < kWidth; ++x) EXPECT_EQ(Row(x), c.expected) << (standing ? "standing " : "sprite ") << x;
    }
    // Unnaming the standing image keeps it from covering the next case's sprite run.
    layerState.scene.standingNames[1][0] = '\0';
  }
}

TEST_F(CompositorTest, AnUncoveredEdgeKeepsTheBackground) {
  PlaceSprite(0, 1, kColours[0]);  // opaque, but one column short
  sharedSurfaces.sprites[0].alpha = 255;
  Compose();
  // Column 0 is left uncovered, so the background must still be drawn there even under an opaque
  // sprite.
  EXPECT_EQ(Row(0), kBackground);
}

TEST_F(CompositorTest, SecondKindSpritesAboveNumberedOnesAndFiltersAboveBoth) {
  PlaceSprite(0, 0, kColours[0]);
  Sprite2& record = sharedSurfaces.sprites2[7];
  // A 3 by 3 second-kind sprite at (4, 1), unscaled at 100 and fully opaque.
  MakeSurface(record.sprite, 3, 3, {0, 0, 100});
  std::strcpy(record.spec, "fixture");
  record.x = 4;
  record.y = 1;
  record.xScale = record.yScale = 100;
  record.visible = 1;
  record.sprite.alpha = 255;
  // A visible text window makes the text seam run, and with marks set the window and bars paint
  // row 0.
  seamLog.textWindowVisible = 1;
  seamLog.marks = true;
  Compose();
  // Column 4 shows the second-kind sprite over sprite 0, and the seams run bars, numbers, then
  // text.
  EXPECT_EQ(Row(4), (Bgr{0, 0, 100}));
  EXPECT_EQ(Row(0), kColours[0]);
  EXPECT_EQ(seamLog.calls, (std::vector<std::string>{"bars", "numbers", "text"}));

  // Negative inverts {0, 0, 100} to {255, 255, 155} while the marks keep their colours, so the
  // text window and bars go on after the filters.
  layerState.scene.negaMode = 1;
  Compose();
  EXPECT_EQ(Row(4), (Bgr{255, 255, 155})) << "the second-kind sprite is filtered";
  EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, kTextWindowX, 0), kTextWindowColour) << "the text window is not";
  EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, kTextWindowX + 1, 0), kBarColour) << "nor are the bars";

  // With every second-kind sprite hidden, sprite 0 shows again at column 4, unfiltered as negative
  // is off.
  layerState.scene.allSprite2Hidden = 1;
  layerState.scene.negaMode = 0;
  Compose();
  EXPECT_EQ(Row(4), kColours[0]);
}

TEST_F(CompositorTest, WindowBackPutsTheTextWindowUnderTheLowSprites) {
  seamLog.textWindowVisible = 1;
  seamLog.marks = true;
  // Sprite 0 covers columns 10 and 11 on every row; without windowBack the text window's mark
  // lands over it.
  PlaceSprite(0, kTextWindowX, kColours[0]);
  Compose();
  EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, kTextWindowX, 0), kTextWindowColour);

  // windowBack runs the text seam first and draws sprite 0 over it after the filters, so row 1
  // keeps kColours[0] unfiltered at column 10 while the background at column 0 is inverted from 10
  // to 245.
  layerState.windowBack = 1;
  layerState.scene.negaMode = 1;
  seamLog.calls.clear();
  Compose();
  EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, kTextWindowX, 0), kColours[0]) << "sprite 0 is drawn over the window";
  EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, kTextWindowX, 1), kColours[0]) << "and after the filters";
  EXPECT_EQ(Row(0), (Bgr{245, 245, 245})) << "the background below is filtered";
  EXPECT_EQ(seamLog.calls, (std::vector<std::string>{"text", "bars", "numbers"}));
}

TEST_F(CompositorTest, LayerSpritesDrawThroughTheirSlot) {
  // A star followed by a slot number draws through that slot; "*32" and "*-1" must produce no
  // call.
  std::strcpy(layerState.spriteNames[30], "*3");
  std::strcpy(layerState.spriteNames[31], "*32");  // no such slot
  std::strcpy(layerState.spriteNames[32], "*-1");
  for (int n : {30, 31, 32}) {
    MakeSurface(sharedSurfaces.sprites[n], 1, 1, kColours[0]);  // what the loader gives "*"
    layerState.spriteVisible[n] = 1;
    used.push_back(n);
  }
  // Without a bound Draw nothing appears.
  Compose();
  for (int x = 0; x < kWidth; ++x) EXPECT_EQ(Row(x), kBackground);

  // The hook records the slot and area and checks it is handed the bits of newSurface itself.
  compositorSeams.drawLayer = [](int slot, uint8_t* bits, int left, int top, int right, int bottom) {
    seamLog.layerSlots.push_back(slot);
    seamLog.layerRect = {left, top, right, bottom};
    EXPECT_EQ(bits, sharedSurfaces.newSurface.dib.bits);
    return true;
  };
  const InclusiveRect rect{2, 1, 5, 2};
  Compose(&rect);
  // Only sprite 30's slot 3 reaches the hook.
  EXPECT_EQ(seamLog.layerSlots, std::vector<int>{3});
  // Right and bottom excluded: the inclusive area plus one pixel.
  EXPECT_EQ(seamLog.layerRect.left, 2);
  EXPECT_EQ(seamLog.layerRect.top, 1);
  EXPECT_EQ(seamLog.layerRect.right, 6);
  EXPECT_EQ(seamLog.layerRect.bottom, 3);
  // The whole screen reaches the layer as 0, 0 to kWidth, kHeight.
  Compose();
  EXPECT_EQ(seamLog.layerRect.right, kWidth);
  EXPECT_EQ(seamLog.layerRect.bottom, kHeight);
  // A rectangle handed past the screen reaches the layer cut to it.
  const InclusiveRect beyond{-3, -3, kWidth + 10, kHeight + 10};
  Compose(&beyond);
  EXPECT_EQ(seamLog.layerRect.left, 0);
  EXPECT_EQ(seamLog.layerRect.top, 0);
  EXPECT_EQ(seamLog.layerRect.right, kWidth);
  EXPECT_EQ(seamLog.layerRect.bottom, kHeight);
}

// The filters, straight on a bitmap: one pass over the whole screen or row by
// row over a part, with the same pixel arithmetic.
TEST_F(CompositorTest, FiltersInvertAndTintInTheirOrder) {
  struct Case {
    const char* name;
    int32_t nega, mono;
    Bgr expected;
  };
  // Pixel (30, 60, 90): grey 60; tint (255, 128, 0): 60, T[60][128] = 30, 0.
  // Inverted first: (225, 195, 165), grey 195: 195, T[195][128] = 97, 0.
  const Case cases[] = {
      {"negative", 1, 0, {225, 195, 165}},
      {"tint", 0, 1, {60, 30, 0}},
      {"negative then tint", 1, 1, {195, 97, 0}},
      {"tint then negative", 2, 1, {195, 225, 255}},
      {"off", 0, 0, {30, 60, 90}},
  };
  // Blue 255, green 128, red 0 give the (255, 128, 0) tint of the comment above.
  layerState.monoTintBlue = 255;
  layerState.monoTintGreen = 128;
  layerState.monoTintRed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // negaMode 1 inverts before the tint and 2 after it; monoMode 1 turns the tint on.
    layerState.scene.negaMode = c.nega;
    layerState.scene.monoMode = c.mono;
    MakeSurface(sharedSurfaces.newSurface, kWidth, kHeight, {30, 60, 90});
    // Arguments are left, top, width and height: the whole screen first, then columns 2 to 4 of
    // rows 1 to 2, and the pixels checked are the area's corners and its neighbours.
    ApplyScreenFilters(&sharedSurfaces.newSurface.dib, 0, 0, kWidth, kHeight);
    EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, 0, 0), c.expected);
    EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, kWidth - 1, kHeight - 1), c.expected);

    MakeSurface(sharedSurfaces.newSurface, kWidth, kHeight, {30, 60, 90});
    ApplyScreenFilters(&sharedSurfaces.newSurface.dib, 2, 1, 3, 2);
    EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, 2, 1), c.expected);
    EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, 4, 2), c.expected);
    EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, 5, 2), (Bgr{30, 60, 90})) << "outside the area";
    EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, 2, 0), (Bgr{30, 60, 90})) << "outside the area";
  }
}

TEST_F(CompositorTest, FiltersOnAnOddWidthKeepEveryRowAligned) {
  // A 5-pixel row holds 15 bytes; a pass that ignored the padding byte would drift one byte per
  // row and spoil rows 1 and 2.
  gfxtest::PrepareGraphics(5, 3);  // rows padded to 16 bytes
  layerState.scene.negaMode = 0;
  layerState.scene.monoMode = 1;
  // A white tint leaves the grey, 60, in all three channels.
  layerState.monoTintBlue = layerState.monoTintGreen = layerState.monoTintRed = 255;
  MakeSurface(sharedSurfaces.newSurface, 5, 3, {30, 60, 90});
  ApplyScreenFilters(&sharedSurfaces.newSurface.dib, 0, 0, 5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, x, y), (Bgr{60, 60, 60})) << x << "," << y;
}

}  // namespace

// Layers an opaque rectangle overwrites later are skipped, and the background
// under one is not copied; the picture must stay that of drawing every layer
// in order. Each case lists its layers bottom first, as the compositor stacks
// them (sprites above standingZ, standing images, sprites from standingZ down).
TEST_F(CompositorTest, SkippingWhatAnOpaqueRectangleHidesKeepsThePicture) {
  enum Kind { kOpaque, kKeyed, kMasked, kPalette, kDeep };  // kDeep: 32-bit, never drawn
  struct Layer {
    int sprite;  // a sprite number, or -1 - slot for a standing image
    Kind kind;
    int32_t alpha;
    int x, y, width, height;
  };
  struct Case {
    const char* name;
    std::vector<Layer> layers;
    InclusiveRect rect = {0, 0, -1, -1};  // empty: the whole screen
    bool backgroundBox = false;
  };
  // Standing slots 0 and 1 in the -1 - slot form.
  const int standing0 = -1, standing1 = -2;
  // In the first case sprite 5 covers columns 0 to 7 on every row, so 600, standing slot 0 and the
  // blended 550 beneath it may be skipped, while sprite 2 above it must still be drawn.
  const Case cases[] = {
      {"an opaque sprite hides the keyed, masked and blended ones under it",
       {{600, kKeyed, -1, 1, 0, 5, 3}, {standing0, kMasked, -1, 2, 1, 4, 3}, {550, kOpaque, 128, 0, 0, 6, 4},
        {5, kOpaque, -1, 0, 0, 8, 4}, {2, kKeyed, -1, 6, 1, 4, 2}}},
      {"blended and keyed sprites over a cover hide nothing",
       {{600, kOpaque, -1, 0, 0, 12, 4}, {5, kOpaque, 128, 0, 0, 12, 4}, {2, kKeyed, -1, 0, 0, 12, 4},
        {1, kMasked, 200, 3, 0, 6, 4}}},
      {"a cover partly off screen hides what it covers on the screen",
       {{600, kKeyed, -1, -2, -1, 6, 4}, {550, kMasked, -1, -4, 2, 6, 4}, {5, kOpaque, -1, -3, -2, 10, 8}}},
      {"a sprite sticking out of the cover is drawn",
       {{600, kKeyed, -1, 4, 0, 8, 4}, {550, kKeyed, 90, 0, 1, 3, 4}, {5, kOpaque, -1, 0, 0, 8, 4}}},
      {"opacity 255 and 8-bit covers",
       {{600, kMasked, -1, 0, 0, 6, 4}, {550, kOpaque, 255, 1, 0, 10, 4}, {5, kPalette, -1, 0, 1, 12, 2}}},
      {"a blended 8-bit image covers nothing",
       {{600, kOpaque, -1, 0, 0, 12, 4}, {550, kPalette, 100, 0, 0, 12, 4}, {5, kPalette, -1, 0, 0, 12, 4}}},
      {"an image of a depth that is not drawn covers nothing",
       {{600, kKeyed, -1, 0, 0, 12, 4}, {5, kDeep, -1, 0, 0, 12, 4}}},
      {"a standing image covers the sprites under it, the low sprites go over it",
       {{600, kKeyed, -1, 3, 1, 4, 2}, {standing1, kOpaque, -1, 2, 0, 8, 4}, {5, kKeyed, -1, 4, 1, 6, 3}}},
      {"a low sprite covers the standing images",
       {{standing0, kMasked, -1, 0, 0, 6, 4}, {standing1, kKeyed, -1, 5, 0, 6, 4}, {5, kOpaque, -1, 0, 0, 12, 4}}},
      {"covers off the screen hide nothing",
       {{600, kKeyed, -1, 0, 0, 12, 4}, {5, kOpaque, -1, 12, 0, 8, 4}, {4, kOpaque, -1, 2147483000, 0, 8, 4},
        {3, kOpaque, -1, 0, -4, 12, 4}}},
      {"within a rectangle a cover counts only inside it",
       {{600, kKeyed, -1, 2, 0, 3, 3}, {550, kMasked, -1, 9, 0, 3, 4}, {5, kOpaque, -1, 0, 0, 8, 4}},
       {3, 1, 6, 2}},
      {"the background box is drawn around a cover",
       {{600, kKeyed, -1, 0, 0, 12, 4}, {5, kOpaque, -1, 3, 1, 5, 2}},
       {0, 0, -1, -1},
       true},
  };
  // A fixed seed makes every run fill the same pseudo-random bytes; next keeps bits 16 to 23 of
  // the state.
  uint32_t seed = 1;
  auto next = [&seed] { return static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The box, when on, spans columns 1 to 9 and rows 1 to 2; the other cases set bgAreaX to -1.
    layerState.bgAreaX = c.backgroundBox ? 1 : -1;
    layerState.bgAreaYWH[0] = 1, layerState.bgAreaYWH[1] = 9, layerState.bgAreaYWH[2] = 2;
    // A background that varies per pixel shows any layer wrongly skipped or wrongly drawn.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        gfxtest::SetPixel(sharedSurfaces.backgroundSurface, x, y, {next(), next(), next()});
    for (const Layer& layer : c.layers) {
      const bool standing = layer.sprite < 0;
      Sprite& image =
          standing ? sharedSurfaces.standingSurfaces[-1 - layer.sprite] : sharedSurfaces.sprites[layer.sprite];
      // A masked image is twice as wide: colour on the left half, mask on the right.
      const int fullWidth = layer.kind == kMasked ? layer.width * 2 : layer.width;
      image.CreateSurface(fullWidth, layer.height, layer.kind == kPalette ? 8 : layer.kind == kDeep ? 32 : 24);
      // Random bytes over the whole image first; keyed images then get their key pixels and masked
      // ones their mask.
      for (int i = 0; i < image.dib.imageBytes; ++i) image.dib.bits[i] = next();
      if (layer.kind == kPalette) {
        for (int i = 0; i < 256; ++i) image.dib.palette[i] = {next(), next(), next(), 0};
      }
      if (layer.kind == kKeyed) {
        // Every third pixel carries the top-left key.
        for (int y = 0; y < layer.height; ++y)
          for (int x = (y == 0); x < layer.width; x += 3)
            std::memcpy(image.dib.RowFromTop(y) + x * 3, image.dib.RowFromTop(0), 3);
      }
      if (layer.kind == kMasked) {
        // Mask bytes cycle through 0, 255 and 90 along diagonals, so every masked layer has pixels
        // of all three weights.
        const uint8_t weights[] = {0, 255, 90};
        for (int y = 0; y < layer.height; ++y)
          for (int x = 0; x < layer.width; ++x)
            std::memset(image.dib.RowFromTop(y) + (layer.width + x) * 3, weights[(x + y) % 3], 3);
      }
      image.transMode = layer.kind == kKeyed ? kTransKeyTopLeft : layer.kind == kMasked ? kTransColourAndMask
                                                                                            : kTransOpaque;
      image.alpha = layer.alpha;
      image.cell = 3;  // out of range: every layer, drawn or hidden, brings it back
      // Positions and sprite names are set now, but standing names and visible flags only once the
      // expected picture is built, so the first composition below draws the background alone.
      if (standing) {
        layerState.standingX[-1 - layer.sprite] = layer.x, layerState.standingY[-1 - layer.sprite] = layer.y;
      } else {
        std::strcpy(layerState.spriteNames[layer.sprite], "fixture");
        layerState.scene.spriteX[layer.sprite] = layer.x, layerState.scene.spriteY[layer.sprite] = layer.y;
        used.push_back(layer.sprite);
      }
    }
    // whole picks a null rectangle for Compose and a screen-sized clip below.
    const bool whole = c.rect.right < c.rect.left;
    const InclusiveRect* rect = whole ? nullptr : &c.rect;
    // The compositor's clip: one pixel more on the right and at the bottom.
    const InclusiveRect clip{c.rect.left, c.rect.top, whole ? kWidth : c.rect.right + 1,
                             whole ? kHeight : c.rect.bottom + 1};

    // The expected picture: the background as the compositor draws it alone,
    // then every layer drawn over it in order.
    MakeSurface(sharedSurfaces.newSurface, kWidth, kHeight, kStale);
    // With no layer shown yet, this gives the background as the compositor draws it, box included,
    // as the base of the expected picture.
    Compose(rect);
    Sprite expected;
    expected.CreateSurface(kWidth, kHeight, 24);
    std::memcpy(expected.dib.bits, sharedSurfaces.newSurface.dib.bits, sharedSurfaces.newSurface.dib.imageBytes);
    for (const Layer& layer : c.layers) {
      Sprite& image =
          layer.sprite < 0 ? sharedSurfaces.standingSurfaces[-1 - layer.sprite] : sharedSurfaces.sprites[layer.sprite];
      // Each layer is drawn in stacking order with the compositor's clip, then shown so the next
      // composition includes it.
      image.DrawSprite(&expected, &clip, layer.x, layer.y);
      // cell goes back to 3 so the check after the composition measures that composition alone.
      image.cell = 3;
      if (layer.sprite < 0) {
        std::strcpy(layerState.scene.standingNames[-1 - layer.sprite], "fixture");
      } else {
        layerState.spriteVisible[layer.sprite] = 1;
      }
    }

    MakeSurface(sharedSurfaces.newSurface, kWidth, kHeight, kStale);
    // The compositor may skip covered layers, but its picture must match drawing them all.
    Compose(rect);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        EXPECT_EQ(PixelAt(sharedSurfaces.newSurface, x, y), PixelAt(expected, x, y)) << x << "," << y;
    // Every layer, whether drawn, hidden under a cover or of an undrawn depth, must have its cell
    // brought back to 0.
    for (const Layer& layer : c.layers) {
      const Sprite& image =
          layer.sprite < 0 ? sharedSurfaces.standingSurfaces[-1 - layer.sprite] : sharedSurfaces.sprites[layer.sprite];
      EXPECT_EQ(image.cell, 0) << "layer " << layer.sprite;
    }

    // Surfaces, names and flags are cleared so the next case starts with only its own layers; used
    // still lists the sprites for TearDown.
    for (const Layer& layer : c.layers) {
      if (layer.sprite < 0) {
        sharedSurfaces.standingSurfaces[-1 - layer.sprite].ResetSprite();
        layerState.scene.standingNames[-1 - layer.sprite][0] = '\0';
      } else {
        sharedSurfaces.sprites[layer.sprite].ResetSprite();
        layerState.spriteNames[layer.sprite][0] = '\0';
        layerState.spriteVisible[layer.sprite] = 0;
      }
    }
  }
}
