// The layer state's lifecycle: what the process starts with, what a script
// load sets from the screen size, and what a reset clears and keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "graphics/dirty_rect.h"
#include "graphics/layer_state.h"
#include "graphics/overlays.h"
#include "graphics/shared_surfaces.h"

namespace {

// A new LayerState holds the slots of a 640 by 480 screen: left 160, a quarter of the width;
// centre 320, half the width; right 480, three quarters of the width; and the baseline 480, the
// full height.
TEST(LayerStateTest, TheProcessStartsWithTheSlotsOfA640By480Screen) {
  const auto fresh = std::make_unique<LayerState>();
  EXPECT_EQ(fresh->standingSlots.standingPosLeft, 160);
  EXPECT_EQ(fresh->standingSlots.standingPosCenter, 320);
  EXPECT_EQ(fresh->standingSlots.standingPosRight, 480);
  EXPECT_EQ(fresh->standingSlots.standingBaseline, 480);
  // Until the first reset names it "black".
  EXPECT_STREQ(fresh->backgroundName, "");
}

TEST(LayerStateTest, AScriptLoadTakesTheSlotsFromTheScreenSize) {
  struct Case {
    int32_t width, height;
    StandingSlots expected;
  };
  // For 322 by 240, left is 322/4, rounded down to 80, and right is 80*3 = 240 rather than 322*3/4
  // = 241. Centre is 322/2 = 161.
  const Case cases[] = {
      {800, 600, {200, 400, 600, 600}},
      {400, 300, {100, 200, 300, 300}},
      // The right slot is three left slots, rounded down before it is tripled.
      {322, 240, {80, 161, 240, 240}},
  };
  for (const Case& c : cases) {
    const StandingSlots slots = StandingSlots::ForScreen(c.width, c.height);
    EXPECT_EQ(slots.standingPosLeft, c.expected.standingPosLeft) << c.width;
    EXPECT_EQ(slots.standingPosCenter, c.expected.standingPosCenter) << c.width;
    EXPECT_EQ(slots.standingPosRight, c.expected.standingPosRight) << c.width;
    EXPECT_EQ(slots.standingBaseline, c.expected.standingBaseline) << c.width;
  }
}

TEST(LayerStateTest, AResetClearsTheSceneAndKeepsTheSettings) {
  // The test works on the process-wide layerState, sharedSurfaces and overlays, so it sets a value
  // in each group, resets, and checks which values were cleared and which survived.
  LayerState& s = layerState;
  s.scene.spriteX[5] = 10, s.scene.spriteY[999] = -3;
  s.scene.hiddenSpriteFirst = 2, s.scene.hiddenSpriteLast = 8;
  s.scene.allSpritesHidden = s.scene.allSprite2Hidden = 1;
  std::strcpy(s.scene.standingNames[1], "c.bmp");
  std::strcpy(s.scene.standingOrder, "RCL");
  s.scene.negaMode = 2, s.scene.monoMode = 1;
  std::strcpy(s.spriteNames[7], ":c;a.bmp");
  std::strcpy(s.backgroundName, "#102030");
  s.spriteVisible[7] = 1;
  s.standingX[2] = 44, s.standingY[2] = 55;
  s.standingSlots = StandingSlots{1, 2, 3, 4};
  s.standingZ = 20, s.windowBack = 1, s.noEraseStanding = 1, s.lowSpritesWithWindow = 1;
  s.bgAreaX = 5, s.bgAreaYWH[2] = 6;
  s.monoTintBlue = 11, s.monoTintGreen = 22, s.monoTintRed = 33;
  // The reset clears this sprite's spec and visibility but leaves its position.
  Sprite2& turned = sharedSurfaces.sprites2[255];
  std::strcpy(turned.spec, "t.bmp");
  turned.visible = 1, turned.x = 70;
  // A dirty rect is added so that the reset must empty the dirty list.
  AddDirtyRect(1, 2, 3, 4);
  overlays.barOverlays.x[0] = 9, overlays.barOverlays.value[0] = 50;
  overlays.numberOverlays.x[99] = 9;

  ResetLayerState();

  EXPECT_EQ(s.scene.spriteX[5], 0);
  EXPECT_EQ(s.scene.spriteY[999], 0);
  // The hidden sprite range goes back to its kNoHiddenFirst and kNoHiddenLast markers, not to
  // zero.
  EXPECT_EQ(s.scene.hiddenSpriteFirst, kNoHiddenFirst);
  EXPECT_EQ(s.scene.hiddenSpriteLast, kNoHiddenLast);
  EXPECT_EQ(s.scene.allSpritesHidden, 0);
  EXPECT_EQ(s.scene.allSprite2Hidden, 0);
  EXPECT_STREQ(s.scene.standingNames[1], "");
  EXPECT_STREQ(s.scene.standingOrder, "");
  EXPECT_EQ(s.scene.negaMode, 0);
  EXPECT_EQ(s.scene.monoMode, 0);
  EXPECT_STREQ(s.spriteNames[7], "");
  // After a reset the background is named "black", not the empty name a new LayerState starts
  // with.
  EXPECT_STREQ(s.backgroundName, "black");
  EXPECT_STREQ(turned.spec, "");
  EXPECT_EQ(turned.visible, 0);
  EXPECT_TRUE(IsDirtyRectEmpty());
  // Overlay slots are freed through their x field, while their values are kept.
  EXPECT_EQ(overlays.barOverlays.x[0], kOverlayFree);
  EXPECT_EQ(overlays.numberOverlays.x[99], kOverlayFree);

  // Kept: what the commands show or hide next, the define block's settings,
  // the tint (saved with the filter off too) and the slots of the script load.
  EXPECT_EQ(s.spriteVisible[7], 1);
  EXPECT_EQ(s.standingX[2], 44);
  EXPECT_EQ(s.standingY[2], 55);
  EXPECT_EQ(s.standingSlots.standingPosLeft, 1);
  EXPECT_EQ(s.standingSlots.standingBaseline, 4);
  EXPECT_EQ(s.standingZ, 20);
  EXPECT_EQ(s.windowBack, 1);
  EXPECT_EQ(s.noEraseStanding, 1);
  EXPECT_EQ(s.lowSpritesWithWindow, 1);
  EXPECT_EQ(s.bgAreaX, 5);
  EXPECT_EQ(s.bgAreaYWH[2], 6);
  EXPECT_EQ(s.monoTintBlue, 11);
  EXPECT_EQ(s.monoTintGreen, 22);
  EXPECT_EQ(s.monoTintRed, 33);
  EXPECT_EQ(turned.x, 70);
  EXPECT_EQ(overlays.barOverlays.value[0], 50);

  // The reset leaves these fields as set above, so the test puts them back itself; otherwise later
  // tests in the same process would see them.
  s.spriteVisible[7] = 0;
  s.standingX[2] = s.standingY[2] = 0;
  s.standingSlots = StandingSlots::ForScreen(640, 480);
  s.standingZ = 499, s.windowBack = s.noEraseStanding = s.lowSpritesWithWindow = 0;
  s.bgAreaX = -1, s.bgAreaYWH[2] = 0;
  s.monoTintBlue = s.monoTintGreen = s.monoTintRed = 0;
  turned.x = 0;
  overlays.barOverlays.value[0] = 0;
}

}  // namespace
