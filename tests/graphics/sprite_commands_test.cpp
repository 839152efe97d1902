// The sprite commands: in process, what each records and which rectangles it
// marks, with every operand and range error byte for byte; end to end, the
// window picture a script of sprites leaves and its error boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/compositor_seams.h"
#include "graphics/dirty_rect.h"
#include "graphics/layer_state.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/variables.h"
#include "platform/clock.h"
#include "tests/graphics/bmp_fixture.h"
#include "tests/graphics/graphics_test_support.h"
#include "tests/interpreter/interpreter_host.h"
#include "tests/support/game_script.h"

using gfxtest::Bgr;

namespace {

using bmp_fixture::kWhite;
using bmp_fixture::kRed;
using bmp_fixture::kGreen;
using bmp_fixture::kBlue;

using bmp_fixture::Bmp;
using bmp_fixture::Solid;

// Counts the calls SetUp routes away from the compositor: text window erases, text window image
// reloads, and every extended button spec passed on.
struct SeamCalls {
  int erases = 0;
  int textWindowReloads = 0;
  std::vector<std::string> buttonSpecs;
};
// A global that the seam lambdas reach without capturing anything. Each SetUp resets it.
SeamCalls seamCalls;

class SpriteCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layer state and seams are reset before the seams are replaced. Resetting afterwards
    // would throw away the counting stubs below.
    gfxtest::PrepareGraphics(640, 480);
    ResetLayerState();
    ResetCompositorSeams();
    seamCalls = SeamCalls{};
    compositorSeams.eraseTextWindow = [] { ++seamCalls.erases; };
    compositorSeams.reloadTextWindowImage = [] { ++seamCalls.textWindowReloads; };
    compositorSeams.applyExtendedButtonSpec = [](const char* spec) { seamCalls.buttonSpecs.emplace_back(spec); };
    // Every sprite slot starts hidden.
    std::memset(layerState.spriteVisible, 0, sizeof layerState.spriteVisible);
    // a.bmp is 20 x 10 and b.bmp is 30 x 6. Every expected rectangle below is derived from these
    // sizes.
    host.WriteFile("a.bmp", Solid(20, 10, kRed));
    host.WriteFile("b.bmp", Solid(30, 6, kBlue));
  }
  void TearDown() override {
    // Every sprite of both kinds is emptied, and each second-kind record is zeroed, so no test
    // sees another's sprites.
    for (Sprite& s : sharedSurfaces.sprites) s.ResetSprite();
    for (Sprite2& s : sharedSurfaces.sprites2) {
      s.sprite.ResetSprite();
      s.x = s.y = s.xScale = s.yScale = s.angle = s.additive = 0;
    }
    ResetLayerState();
    ResetCompositorSeams();
    std::memset(layerState.spriteVisible, 0, sizeof layerState.spriteVisible);
  }

  // Runs one command on the operands (UTF-8); false when it reported an error.
  bool Run(const char* name, const std::string& operands) {
    // The operands are converted to Shift JIS and given a trailing newline. The script position is
    // reset to 0 so the command reads them from the start.
    host.SetText(test_support::Sjis(operands) + "\n");
    script.scriptPos = 0;
    // Try returns false when the handler reported an error. The caption and message are then left
    // for the helpers below.
    return host.Try([name] { FindCommand(name)->handler(); });
  }
  // Runs it from an empty redraw rectangle and returns what it marked.
  InclusiveRect Marked(const char* name, const std::string& operands) {
    // The rectangle is cleared first, so the result holds only what this command marked. An error
    // counts as a test failure and prints the message.
    ClearDirtyRect();
    EXPECT_TRUE(Run(name, operands)) << name << " " << operands << ": " << Utf8Error();
    return dirtyRect;
  }
  // Messages are stored in CP932. They are converted to UTF-8 to compare with the literals in this
  // file.
  std::string Utf8Error() const { return platform::Cp932ToUtf8(host.ErrorMessage().c_str()); }
  std::string Utf8Caption() const { return platform::Cp932ToUtf8(host.ErrorCaption().c_str()); }

  interpreter_test::InterpreterHost host;
};

void ExpectRect(const InclusiveRect& r, const InclusiveRect& e, const char* note = "") {
  SCOPED_TRACE(note);
  EXPECT_EQ(r.left, e.left);
  EXPECT_EQ(r.top, e.top);
  EXPECT_EQ(r.right, e.right);
  EXPECT_EQ(r.bottom, e.bottom);
}
// The empty rectangle, equal to what a command that marks nothing leaves after ClearDirtyRect.
constexpr InclusiveRect kNothing{};
// The edges are inclusive, so the 640 x 480 screen ends at 639,479.
constexpr InclusiveRect kWholeScreen{0, 0, 639, 479};

TEST_F(SpriteCommandsTest, LspLoadsShowsAndMarksTheNewRectangle) {
  // The marked rectangle runs from x,y to x + width + 1, y + height + 1. For 20 x 10 at 100,50
  // that is 121 and 61.
  ExpectRect(Marked("lsp", "4,\"a.bmp\",100,50"), {100, 50, 121, 61});
  EXPECT_STREQ(layerState.spriteNames[4], "a.bmp");
  EXPECT_EQ(layerState.scene.spriteX[4], 100);
  EXPECT_EQ(layerState.scene.spriteY[4], 50);
  EXPECT_EQ(layerState.spriteVisible[4], 1);
  EXPECT_EQ(sharedSurfaces.sprites[4].dib.width, 20);
  // -1 means unset.
  EXPECT_EQ(sharedSurfaces.sprites[4].alpha, -1) << "a fresh load leaves the opacity unset";

  // Moved to another place with another image: the old and the new rectangle.
  ExpectRect(Marked("lsp", "4,\"b.bmp\",300,200,128"), {100, 50, 331, 207});
  EXPECT_EQ(sharedSurfaces.sprites[4].alpha, 128);
}

TEST_F(SpriteCommandsTest, LspOfTheSameSpecKeepsTheImageAndItsOpacity) {
  ASSERT_TRUE(Run("lsp", "4,\"a.bmp\",0,0,77"));
  // The pixel pointer identifies the loaded image, so an unchanged pointer shows no reload.
  const uint8_t* bits = sharedSurfaces.sprites[4].dib.bits;
  // The cell is set by hand to show that a repeated lsp resets it to 0.
  sharedSurfaces.sprites[4].cell = 2;
  ASSERT_TRUE(Run("lsp", "4,\"a.bmp\",5,6"));
  EXPECT_EQ(sharedSurfaces.sprites[4].dib.bits, bits) << "not loaded again";
  EXPECT_EQ(sharedSurfaces.sprites[4].cell, 0);
  EXPECT_EQ(sharedSurfaces.sprites[4].alpha, 77) << "no opacity operand keeps the previous one";
  EXPECT_EQ(layerState.scene.spriteX[4], 5);
}

TEST_F(SpriteCommandsTest, LsphOfAShownSlotMarksOnlyTheOldRectangle) {
  ASSERT_TRUE(Run("lsp", "4,\"a.bmp\",100,50"));
  // The new rectangle stays hidden, so only the place the shown sprite leaves is marked.
  ExpectRect(Marked("lsph", "4,\"b.bmp\",300,200"), {100, 50, 121, 61});
  EXPECT_EQ(layerState.spriteVisible[4], 0);
  // A hidden slot marks nothing at all.
  ExpectRect(Marked("lsph", "4,\"a.bmp\",10,10"), kNothing);
}

// Load commands keep opacity unclamped, 300 or -20, unlike msp and amsp below.
TEST_F(SpriteCommandsTest, OpacityIsStoredAsGiven) {
  ASSERT_TRUE(Run("lsp", "4,\"a.bmp\",0,0,300"));
  EXPECT_EQ(sharedSurfaces.sprites[4].alpha, 300);
  ASSERT_TRUE(Run("lsp2", "4,\"a.bmp\",0,0,100,100,0,-20"));
  EXPECT_EQ(sharedSurfaces.sprites2[4].sprite.alpha, -20);
}

// A spec starting with "*" reads no position, so spriteX keeps the 11 set here. Its load and its
// visibility changes mark the whole screen.
TEST_F(SpriteCommandsTest, LayerSpriteTakesNoPositionAndMarksTheWholeScreen) {
  layerState.scene.spriteX[6] = 11;
  ExpectRect(Marked("lsp", "6,\"*3\""), kWholeScreen);
  EXPECT_STREQ(layerState.spriteNames[6], "*3");
  EXPECT_EQ(layerState.scene.spriteX[6], 11);
  ExpectRect(Marked("vsp", "6,0"), kWholeScreen);
  // Hidden before and after, so nothing is marked, but the third operand is still stored as
  // opacity 200.
  ExpectRect(Marked("lsph", "6,\"*3\",200"), kNothing, "hidden before and after; the opacity read");
  ExpectRect(Marked("vsp", "6,1"), kWholeScreen);
  EXPECT_EQ(sharedSurfaces.sprites[6].alpha, 200);
}

TEST_F(SpriteCommandsTest, LongSpecsAreCutAtTheirTables) {
  // A 301-byte spec is cut to 255 bytes in both the first-kind name table and the second-kind
  // record.
  const std::string layer = "*" + std::string(300, '1');
  ASSERT_TRUE(Run("lsp", "6,\"" + layer + "\""));
  EXPECT_EQ(std::strlen(layerState.spriteNames[6]), 255u);
  ASSERT_TRUE(Run("lsp2", "6,\"" + layer + "\",0,0,100,100,0"));
  EXPECT_EQ(std::strlen(sharedSurfaces.sprites2[6].spec), 255u);
  // A double-byte character is never split at the cut.
  const std::string kanji = "*" + std::string(253, '1') + "画";
  // "*" plus 253 ones is 254 bytes. The two-byte character would end at byte 256, so the cut falls
  // before it and leaves 254, not 255.
  ASSERT_TRUE(Run("lsp", "7,\"" + kanji + "\""));
  EXPECT_EQ(std::strlen(layerState.spriteNames[7]), 254u);
}

TEST_F(SpriteCommandsTest, SecondKindLoadsTheirFlagsAndSquares) {
  struct Case {
    const char* command;
    int32_t visible, additive;
  };
  const Case cases[] = {{"lsp2", 1, 0}, {"lsph2", 0, 0}, {"lsp2add", 1, 1}, {"lsph2add", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Each variant starts from an empty, hidden record, so only its own square can be marked.
    sharedSurfaces.sprites2[2].spec[0] = '\0';
    sharedSurfaces.sprites2[2].visible = 0;
    // 20 x 10 at 300 %, 400 %: 60 x 40, diagonal 72 + 1, half 36.
    const InclusiveRect marked = Marked(c.command, "2,\"a.bmp\",200,100,300,400,45");
    // The square is centred on 200,100 with half side 36: 200 - 36 = 164 to 236 across and 64 to
    // 136 down. Only the shown variants mark it.
    ExpectRect(marked, c.visible ? InclusiveRect{164, 64, 236, 136} : kNothing);
    const Sprite2& r = sharedSurfaces.sprites2[2];
    EXPECT_STREQ(r.spec, "a.bmp");
    EXPECT_EQ(r.x, 200);
    EXPECT_EQ(r.y, 100);
    EXPECT_EQ(r.xScale, 300);
    EXPECT_EQ(r.yScale, 400);
    EXPECT_EQ(r.angle, 45);
    EXPECT_EQ(r.visible, c.visible);
    EXPECT_EQ(r.additive, c.additive);
    // Second-kind loads set opacity to 255, where first-kind loads leave -1.
    EXPECT_EQ(r.sprite.alpha, 255);
  }
  // A shown record marks its old square when loaded again.
  ASSERT_TRUE(Run("lsp2", "2,\"a.bmp\",200,100,300,400,45"));
  // lsp2 shows record 2. lsph2 then hides it, so only the old square is marked and the new one is
  // not.
  ExpectRect(Marked("lsph2", "2,\"a.bmp\",10,10,100,100,0"), {164, 64, 236, 136});
}

TEST_F(SpriteCommandsTest, CspRemovesOneOrEverySlot) {
  ASSERT_TRUE(Run("lsp", "1,\"a.bmp\",10,10"));
  ASSERT_TRUE(Run("lsph", "2,\"b.bmp\",50,50"));
  layerState.scene.spriteX[3] = 7;  // an unused slot
  // 10,10..31,21 is 20 x 10 with the +1 margin.
  ExpectRect(Marked("csp", "1"), {10, 10, 31, 21});
  EXPECT_EQ(layerState.spriteNames[1][0], '\0');
  // The name and image go, but the visibility flag stays 1.
  EXPECT_FALSE(sharedSurfaces.sprites[1].HasImage());
  EXPECT_EQ(layerState.spriteVisible[1], 1) << "visibility stays";
  ExpectRect(Marked("csp", "1"), kNothing, "an empty slot is left alone");

  ASSERT_TRUE(Run("lsp", "1,\"a.bmp\",10,10"));
  // csp -1 clears every slot holding something. Hidden slot 2 marks nothing, so only slot 1's
  // rectangle appears.
  ExpectRect(Marked("csp", "-1"), {10, 10, 31, 21}, "the hidden sprite marks nothing");
  for (int n : {1, 2}) {
    EXPECT_EQ(layerState.spriteNames[n][0], '\0');
    // Cleared slots are parked at -1000,-1000.
    EXPECT_EQ(layerState.scene.spriteX[n], -1000);
    EXPECT_EQ(layerState.scene.spriteY[n], -1000);
  }
  // Slot 3 held nothing, so its position set by hand survives.
  EXPECT_EQ(layerState.scene.spriteX[3], 7);
  EXPECT_EQ(layerState.spriteVisible[2], 0);
}

TEST_F(SpriteCommandsTest, Csp2RemovesOneOrEveryRecord) {
  ASSERT_TRUE(Run("lsp2", "1,\"a.bmp\",100,100,100,100,0"));
  ASSERT_TRUE(Run("lsph2", "2,\"a.bmp\",50,50,100,100,0"));
  // 20 x 10: diagonal 22.36 + 1, half 11.
  ExpectRect(Marked("csp2", "1"), {89, 89, 111, 111});
  EXPECT_EQ(sharedSurfaces.sprites2[1].spec[0], '\0');
  EXPECT_FALSE(sharedSurfaces.sprites2[1].sprite.HasImage());
  ASSERT_TRUE(Run("csp2", "-1"));
  EXPECT_EQ(sharedSurfaces.sprites2[2].spec[0], '\0');
  EXPECT_EQ(sharedSurfaces.sprites2[2].x, -1000);
  EXPECT_EQ(sharedSurfaces.sprites2[2].y, -1000);
  // Record 1 was already emptied by csp2 1, so csp2 -1 leaves its position alone.
  EXPECT_EQ(sharedSurfaces.sprites2[1].x, 100) << "already empty: untouched";
}

TEST_F(SpriteCommandsTest, VspMarksOnlyAChange) {
  ASSERT_TRUE(Run("lsp", "1,\"a.bmp\",10,10"));
  ExpectRect(Marked("vsp", "1,1"), kNothing);
  // Any change of the value marks, even from 1 to 5, which are both nonzero. A repeat of the same
  // value marks nothing.
  ExpectRect(Marked("vsp", "1,5"), {10, 10, 31, 21});
  EXPECT_EQ(layerState.spriteVisible[1], 5) << "stored as given";
  ExpectRect(Marked("vsp", "9,1"), kNothing);
  EXPECT_EQ(layerState.spriteVisible[9], 0) << "nothing for an empty slot";

  ASSERT_TRUE(Run("lsph2", "1,\"a.bmp\",100,100,100,100,0"));
  // Record 1 was loaded hidden, so vsp2 1,0 is no change. vsp2 1,1 then marks its square 89..111.
  ExpectRect(Marked("vsp2", "1,0"), kNothing);
  ExpectRect(Marked("vsp2", "1,1"), {89, 89, 111, 111});
  ExpectRect(Marked("vsp2", "9,1"), kNothing);
  EXPECT_EQ(sharedSurfaces.sprites2[9].visible, 0);
}

TEST_F(SpriteCommandsTest, MspAndAmspMoveAndChangeOpacity) {
  struct Case {
    const char* command;
    const char* operands;
    int32_t startAlpha;
    int32_t x, y, alpha;
  };
  // msp adds to position and opacity, and an unset -1 opacity counts as 255, so 255 - 300 clamps
  // to 0. amsp sets both outright, clamping to 0..255. Without an opacity operand, either command
  // keeps the old value.
  const Case cases[] = {
      {"msp", "1,5,-5", -1, 15, 5, -1},
      {"msp", "1,0,0,-300", -1, 10, 10, 0},  // unset counts as 255
      {"msp", "1,0,0,-50", 100, 10, 10, 50},
      {"msp", "1,0,0,500", 100, 10, 10, 255},
      {"amsp", "1,300,200", 40, 300, 200, 40},
      {"amsp", "1,300,200,1000", 40, 300, 200, 255},
      {"amsp", "1,300,200,-4", 40, 300, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.operands);
    // Reloading the same spec puts the sprite back at 10,10 before each case. The opacity is then
    // forced to the case's start value.
    ASSERT_TRUE(Run("lsp", "1,\"a.bmp\",10,10"));
    sharedSurfaces.sprites[1].alpha = c.startAlpha;
    ASSERT_TRUE(Run(c.command, c.operands));
    EXPECT_EQ(layerState.scene.spriteX[1], c.x);
    EXPECT_EQ(layerState.scene.spriteY[1], c.y);
    EXPECT_EQ(sharedSurfaces.sprites[1].alpha, c.alpha);
  }
  ASSERT_TRUE(Run("amsp", "1,10,10"));
  // 110 + 20 + 1 = 131, so the old and new rectangles are marked as one union.
  ExpectRect(Marked("msp", "1,100,0"), {10, 10, 131, 21}, "old and new places");
  ASSERT_TRUE(Run("vsp", "1,0"));
  ExpectRect(Marked("msp", "1,100,0"), kNothing, "a hidden sprite marks nothing");
}

// Moves far past the edge wrap as the script's arithmetic does, and the
// rectangles of sprites far off the screen never wrap onto it.
TEST_F(SpriteCommandsTest, FarMovesWrapAndMarkNothingOnTheScreen) {
  // 2147483000 + 2147483000 is 4294966000, which wraps by 2^32 to -1296.
  ASSERT_TRUE(Run("lsp", "1,\"a.bmp\",2147483000,2147483000"));
  const InclusiveRect marked = Marked("msp", "1,2147483000,0");
  EXPECT_EQ(layerState.scene.spriteX[1], -1296);
  // Both places have y 2147483000, far below the screen. Clipping leaves top above bottom, and no
  // row is recomposed.
  EXPECT_GT(marked.top, marked.bottom) << "both places lie below the screen: no row to recompose";
  ASSERT_TRUE(Run("lsp2", "3,\"a.bmp\",2147483000,5,100,100,0"));
  ASSERT_TRUE(Run("msp2", "3,2147483000,0,0,0,0"));
  EXPECT_EQ(sharedSurfaces.sprites2[3].x, -1296);
}

TEST_F(SpriteCommandsTest, Msp2AndAmsp2BringTheAngleIntoRangeOnce) {
  struct Case {
    const char* command;
    const char* operands;
    int32_t angle;
  };
  // A relative angle is changed by 360 at most once. 400 becomes 40, -400 only reaches -40, -10
  // becomes 350, and 360 becomes 0. The same single step applies to amsp2, so 800 becomes 440.
  const Case cases[] = {
      {"msp2", "1,0,0,0,0,400", 40},
      {"msp2", "1,0,0,0,0,-400", -40},  // 360 is added once only
      {"msp2", "1,0,0,0,0,-10", 350},
      {"msp2", "1,0,0,0,0,360", 0},
      {"amsp2", "1,0,0,100,100,800", 440},  // 360 is taken off once only
      {"amsp2", "1,0,0,100,100,359", 359},
      {"amsp2", "1,0,0,100,100,-1", 359},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.operands);
    ASSERT_TRUE(Run("lsp2", "1,\"a.bmp\",10,20,100,100,0"));
    ASSERT_TRUE(Run(c.command, c.operands));
    EXPECT_EQ(sharedSurfaces.sprites2[1].angle, c.angle);
  }
  ASSERT_TRUE(Run("lsp2", "1,\"a.bmp\",10,20,100,100,0"));
  // The record was loaded at 10,20, 100 %, 100 % and 0 degrees, so the results are 15, 26, 150, 50
  // and 0. Opacity 255 - 300 is clamped to 0.
  ASSERT_TRUE(Run("msp2", "1,5,6,50,-50,0,-300"));
  const Sprite2& r = sharedSurfaces.sprites2[1];
  EXPECT_EQ(r.x, 15);
  EXPECT_EQ(r.y, 26);
  EXPECT_EQ(r.xScale, 150);
  EXPECT_EQ(r.yScale, 50);
  EXPECT_EQ(r.sprite.alpha, 0);
  // An absolute opacity of 999 is clamped to 255.
  ASSERT_TRUE(Run("amsp2", "1,100,100,100,100,0,999"));
  EXPECT_EQ(r.sprite.alpha, 255);
  // The old square is at 100,100 and the new one at 200,100, rotated 90 degrees, with the same
  // half side of 11. Their union is 89..211 by 89..111.
  ExpectRect(Marked("amsp2", "1,200,100,100,100,90"), {89, 89, 211, 111});
}

TEST_F(SpriteCommandsTest, CellSetsTheCellAndRestartsItsClock) {
  ASSERT_TRUE(Run("lsp", "1,\":a/2,100,0;a.bmp\",10,10"));  // two cells of 10 x 10
  const InclusiveRect marked = Marked("cell", "1,7");
  // Cell 7 is stored although the spec has only two cells.
  EXPECT_EQ(sharedSurfaces.sprites[1].cell, 7) << "not limited here";
  // The animation restarts at the clock's current reading.
  EXPECT_EQ(sharedSurfaces.sprites[1].animStart, platform::TimeGetTime());
  ExpectRect(marked, {10, 10, 16, 21});  // mode 1: half of a 10-wide cell
  ASSERT_TRUE(Run("vsp", "1,0"));
  ExpectRect(Marked("cell", "1,0"), kNothing);
  // A cell command on an empty slot is not an error. The value is still stored.
  EXPECT_TRUE(Run("cell", "30,2")) << "an empty slot takes the cell";
  EXPECT_EQ(sharedSurfaces.sprites[30].cell, 2);
}

TEST_F(SpriteCommandsTest, SpreloadReadsTheFileAgain) {
  ASSERT_TRUE(Run("lsp", "1,\"a.bmp\",10,10,90"));
  // The file is rewritten blue after the load, so the reload can be told apart from the original
  // image.
  host.WriteFile("a.bmp", Solid(20, 10, kBlue));
  ExpectRect(Marked("spreload", "1"), kNothing);
  // The pixel is in blue, green, red order, so {255, 0, 0} is blue.
  EXPECT_EQ(gfxtest::PixelAt(sharedSurfaces.sprites[1], 0, 0), (Bgr{255, 0, 0}));
  EXPECT_EQ(sharedSurfaces.sprites[1].alpha, -1) << "the opacity is what the spec gives";
  // An empty slot is not an error and stays without an image.
  EXPECT_TRUE(Run("spreload", "2")) << "nothing for an empty slot";
  EXPECT_FALSE(sharedSurfaces.sprites[2].HasImage());
  // -1 reloads the text window image through its seam, once.
  ASSERT_TRUE(Run("spreload", "-1"));
  EXPECT_EQ(seamCalls.textWindowReloads, 1);
}

TEST_F(SpriteCommandsTest, SpstrRunsTheButtonSpec) {
  ASSERT_TRUE(Run("spstr", "\"C1P2\""));
  // The spec string reaches the seam unchanged.
  EXPECT_EQ(seamCalls.buttonSpecs, std::vector<std::string>{"C1P2"});
}

TEST_F(SpriteCommandsTest, HidingCommandsSetTheirSwitchesAndMarkTheScreen) {
  struct Case {
    const char* command;
    const char* operands;
    int32_t* state;
    int32_t expected;
  };
  // spresume leaves first 9999 and last -9999, an empty range since first is past last. Every
  // command marks the whole screen and none erases the text window.
  const Case cases[] = {
      {"allsphide", "", &layerState.scene.allSpritesHidden, 1},
      {"allspresume", "", &layerState.scene.allSpritesHidden, 0},
      {"allsp2hide", "", &layerState.scene.allSprite2Hidden, 1},
      {"allsp2resume", "", &layerState.scene.allSprite2Hidden, 0},
      {"sphide", "5,10", &layerState.scene.hiddenSpriteFirst, 5},
      {"sphide", "5,10", &layerState.scene.hiddenSpriteLast, 10},
      {"spresume", "", &layerState.scene.hiddenSpriteFirst, 9999},
      {"spresume", "", &layerState.scene.hiddenSpriteLast, -9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ExpectRect(Marked(c.command, c.operands), kWholeScreen);
    EXPECT_EQ(*c.state, c.expected);
  }
  EXPECT_EQ(seamCalls.erases, 0);
}

TEST_F(SpriteCommandsTest, QueriesStoreModeSizeAndCells) {
  ASSERT_TRUE(Run("lsph", "1,\":a/2,100,0;a.bmp\",10,10"));
  // The slot was loaded with lsph, so its mode reads 0.
  ASSERT_TRUE(Run("getspmode", "%1,1"));
  ASSERT_TRUE(Run("getspsize", "1,%2,%3,%4"));
  EXPECT_EQ(variables.numVars[1], 0);
  EXPECT_EQ(variables.numVars[2], 5);   // the drawn width of one cell
  EXPECT_EQ(variables.numVars[3], 10);
  EXPECT_EQ(variables.numVars[4], 2);
  // getspmode returns the visibility value exactly as vsp stored it, 3.
  ASSERT_TRUE(Run("vsp", "1,3"));
  ASSERT_TRUE(Run("getspmode", "%1,1"));
  EXPECT_EQ(variables.numVars[1], 3);
  variables.numVars[4] = 99;
  // Slot 500 is empty, so width and height read 0. The missing fourth operand leaves %4 as set.
  ASSERT_TRUE(Run("getspsize", "500,%2,%3"));
  EXPECT_EQ(variables.numVars[2], 0) << "an empty slot";
  EXPECT_EQ(variables.numVars[3], 0);
  EXPECT_EQ(variables.numVars[4], 99) << "no fourth operand";
}

TEST_F(SpriteCommandsTest, ErrorsNameTheCommandAndTheSprite) {
  struct Case {
    const char* command;
    const char* operands;
    const char* caption;
    const char* message;
  };
  // First-kind sprites outside 0..999 and second-kind ones outside 0..255 raise the
  // undefined-sprite message for every command. A valid but empty slot does so for msp and amsp.
  // Query targets must be numeric variables.
  const Case cases[] = {
      {"msp", "3,1,1", "エラー", "定義されていないスプライト3を使おうとしました。"},
      {"amsp", "3,1,1", "エラー", "定義されていないスプライト3を使おうとしました。"},
      {"msp2", "3,1,1,1,1,1", "エラー", "定義されていないスプライト２3を使おうとしました。"},
      {"amsp2", "3,1,1,1,1,1", "エラー", "定義されていないスプライト２3を使おうとしました。"},
      {"getspmode", "1,1", "構文エラー", "getspmodeの第一引数は数字変数です。"},
      {"getspsize", "1,2,%3", "構文エラー", "getspsizeの第ニ引数は数字変数です。"},
      {"getspsize", "1,%2,3", "構文エラー", "getspsizeの第三引数は数字変数です。"},
      {"getspsize", "1,%2,%3,4", "構文エラー", "getspsizeの第四引数は数字変数です。"},
      // Numbers outside the tables name no sprite, whatever the command.
      {"lsp", "1000,\"a.bmp\",0,0", "エラー", "定義されていないスプライト1000を使おうとしました。"},
      {"lsph", "-1,\"a.bmp\",0,0", "エラー", "定義されていないスプライト-1を使おうとしました。"},
      {"csp", "-2", "エラー", "定義されていないスプライト-2を使おうとしました。"},
      {"vsp", "1000,1", "エラー", "定義されていないスプライト1000を使おうとしました。"},
      {"msp", "-5,1,1", "エラー", "定義されていないスプライト-5を使おうとしました。"},
      {"cell", "1000,0", "エラー", "定義されていないスプライト1000を使おうとしました。"},
      {"spreload", "1000", "エラー", "定義されていないスプライト1000を使おうとしました。"},
      {"getspmode", "%1,1000", "エラー", "定義されていないスプライト1000を使おうとしました。"},
      {"getspsize", "-3,%1,%2", "エラー", "定義されていないスプライト-3を使おうとしました。"},
      {"lsp2", "256,\"a.bmp\",0,0,100,100,0", "エラー", "定義されていないスプライト２256を使おうとしました。"},
      {"csp2", "-2", "エラー", "定義されていないスプライト２-2を使おうとしました。"},
      {"vsp2", "256,1", "エラー", "定義されていないスプライト２256を使おうとしました。"},
      {"amsp2", "300,1,1,1,1,1", "エラー", "定義されていないスプライト２300を使おうとしました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.operands);
    // Each case must fail, then show the expected caption and message.
    EXPECT_FALSE(Run(c.command, c.operands));
    EXPECT_EQ(Utf8Caption(), c.caption);
    EXPECT_EQ(Utf8Error(), c.message);
  }
}

TEST_F(SpriteCommandsTest, EraseTheTextWindowWhereTheCommandsSay) {
  // Slot 1 of both kinds is loaded first, so the vsp, msp and amsp cases act on existing sprites.
  ASSERT_TRUE(Run("lsp", "1,\"a.bmp\",0,0"));
  ASSERT_TRUE(Run("lsp2", "1,\"a.bmp\",0,0,100,100,0"));
  struct Case {
    const char* command;
    const char* operands;
    bool erases;
  };
  // Loads, visibility changes, moves and clears erase the text window once each. Cell changes,
  // reloads, button specs and queries never do.
  const Case cases[] = {
      {"lsp", "2,\"a.bmp\",0,0", true},   {"lsph", "2,\"a.bmp\",0,0", true},
      {"lsp2", "2,\"a.bmp\",0,0,100,100,0", true},  {"lsph2", "2,\"a.bmp\",0,0,100,100,0", true},
      {"lsp2add", "2,\"a.bmp\",0,0,100,100,0", true}, {"lsph2add", "2,\"a.bmp\",0,0,100,100,0", true},
      {"vsp", "1,1", true},  {"vsp2", "1,1", true},  {"msp", "1,0,0", true},  {"amsp", "1,0,0", true},
      {"msp2", "1,0,0,0,0,0", true},  {"amsp2", "1,0,0,100,100,0", true},  {"csp", "2", true},
      {"csp2", "2", true},  {"cell", "1,0", false},  {"spreload", "1", false},  {"spstr", "\"\"", false},
      {"getspmode", "%1,1", false},  {"getspsize", "1,%1,%2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The counter is reset per case, so each command's own erase count is checked.
    seamCalls.erases = 0;
    ASSERT_TRUE(Run(c.command, c.operands)) << Utf8Error();
    EXPECT_EQ(seamCalls.erases, c.erases ? 1 : 0);
  }
}

// End to end: what the window shows after `print 1`.
using game_script::ExpectError;
using game_script::Game;
using test_support::GameFolder;
using test_support::HeadlessResult;

// The grey that each Show script below paints with bg "#808080" before its own statements.
constexpr uint32_t kBackgroundRgb = 0x808080;

// This differs from the other Show: the grey background is always the first statement, and the
// files are name and byte pairs.
HeadlessResult Show(const std::string& start, const std::vector<std::pair<std::string, std::string>>& files) {
  GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(Game("bg \"#808080\",1\n" + start)));
  for (const auto& [name, bytes] : files) game.Write(name, bytes);
  test_support::HeadlessOptions options;
  options.maxMs = 5000;
  return test_support::RunHeadless(game.Path(), options);
}

// The what field names each probe in its failure message.
struct Probe {
  int x, y;
  uint32_t rgb;
  const char* what;
};

// Asserts a clean exit, printing the output and first error box otherwise, then checks each probe.
void ExpectPicture(const HeadlessResult& result, std::initializer_list<Probe> probes) {
  ASSERT_EQ(result.exitStatus, 0) << result.output << (result.boxes.empty() ? "" : result.boxes[0].text);
  ASSERT_EQ(result.screenshot.width, 640);
  for (const Probe& p : probes) EXPECT_EQ(result.screenshot.RgbAt(p.x, p.y), p.rgb) << p.what;
}

// Four 40 x 40 single-colour images named after their colours.
std::vector<std::pair<std::string, std::string>> ColourFiles() {
  return {{"red.bmp", Solid(40, 40, kRed)},
          {"green.bmp", Solid(40, 40, kGreen)},
          {"blue.bmp", Solid(40, 40, kBlue)},
          {"white.bmp", Solid(40, 40, kWhite)}};
}

TEST(SpriteCommandsEndToEnd, SpritesStackInNumberOrderAroundTheStandingImages) {
  // The centre standing image stands at 300..339, 440..479.
  const HeadlessResult result = Show(
      "ld c,\":c;white.bmp\",1\n"
      "lsp 600,\":c;blue.bmp\",280,420\n"
      "lsp 499,\":c;red.bmp\",320,460\n"
      "lsp 1,\":c;green.bmp\",10,10\n"
      "lsp 0,\":c;red.bmp\",30,30\n"
      "print 1\n",
      ColourFiles());
  // The standing image covers 300..339 and 440..479. Sprite 600 spans 280..319 and 420..459, and
  // sprite 499 starts at 320,460. Sprite 1 spans 10..49 and sprite 0 spans 30..69, so 45,45 lies
  // under both.
  ExpectPicture(result, {{285, 425, kBlue, "sprite 600 alone"},
                         {305, 445, kWhite, "the standing image over sprite 600"},
                         {325, 465, kRed, "sprite 499 over the standing image"},
                         {15, 15, kGreen, "sprite 1 alone"},
                         {45, 45, kRed, "sprite 0 over sprite 1"},
                         {5, 5, kBackgroundRgb, "the background"}});
}

TEST(SpriteCommandsEndToEnd, SecondKindSpriteIsScaledAndTurned) {
  // Left half red, right half blue; doubled in width and turned a quarter
  // counter-clockwise, the right end points up.
  const std::string halves = Bmp(20, 10, [](int x, int) { return x < 10 ? kRed : kBlue; });
  // The file named red.bmp holds a 200 x 200 green image here, a backdrop under the turned sprite.
  const HeadlessResult result =
      Show("lsp 0,\":c;red.bmp\",0,0\nlsp2 5,\":c;halves.bmp\",100,100,200,100,90\nprint 1\n",
           {{"halves.bmp", halves}, {"red.bmp", Solid(200, 200, kGreen)}});
  // Doubled, the 20 x 10 image is 40 x 10. Turned upright about 100,100, it covers rows 80..119
  // and columns 95..104. 125 and 108 fall just outside it on the green backdrop.
  ExpectPicture(result, {{100, 85, kBlue, "the right end above"},
                         {100, 115, kRed, "the left end below"},
                         {100, 125, kGreen, "40 long: nothing further"},
                         {108, 100, kGreen, "10 wide"},
                         {250, 250, kBackgroundRgb, "outside both"}});
}

TEST(SpriteCommandsEndToEnd, OpacityAndColourKeysBlendWithTheBackground) {
  // Top-left pixel white is the key of the default mode.
  const std::string keyed = Bmp(4, 1, [](int x, int) { return x % 2 ? kRed : kWhite; });
  const HeadlessResult result = Show(
      "lsp 1,\":c;red.bmp\",10,10,128\n"
      "lsp 2,\"keyed.bmp\",100,10\n"
      "lsp 3,\":c;red.bmp\",200,10\n"
      "msp 3,0,0,-300\n"
      "lsp 4,\":c;red.bmp\",300,10,128\n"
      "amsp 4,300,10,1000\n"
      "print 1\n",
      {{"red.bmp", Solid(20, 20, kRed)}, {"keyed.bmp", keyed}});
  // T[128][255] + T[127][128] = 128 + 63; T[127][128] = 63.
  ExpectPicture(result, {{15, 15, 0xBF3F3F, "half opacity"},
                         {100, 10, kBackgroundRgb, "key colour"},
                         {101, 10, kRed, "other colour"},
                         {102, 10, kBackgroundRgb, "key colour"},
                         {205, 15, kBackgroundRgb, "msp by -300 from unset: 0"},
                         {305, 15, kRed, "amsp 1000 clamped to 255"}});
}

TEST(SpriteCommandsEndToEnd, OnlyTheMarkedRectanglesAreShown) {
  // A sprite moved after a print leaves its old place and appears at the new.
  const HeadlessResult result = Show(
      "lsp 1,\":c;red.bmp\",10,10\nprint 1\nmsp 1,100,0\nprint 1\n"
      "lsph 2,\":c;red.bmp\",300,300\nprint 1\n",
      {{"red.bmp", Solid(20, 20, kRed)}});
  // The sprite was moved after it was printed, so its old place must be recomposed back to grey.
  // lsph draws nothing.
  ExpectPicture(result, {{15, 15, kBackgroundRgb, "old place"},
                         {115, 15, kRed, "new place"},
                         {305, 305, kBackgroundRgb, "a hidden load"}});
}

TEST(SpriteCommandsEndToEnd, ErrorsShowTheirBoxAndLine) {
  struct Case {
    const char* statement;
    const char* caption;
    const char* message;
  };
  const Case cases[] = {
      {"msp 8,1,1", "エラー", "定義されていないスプライト8を使おうとしました。"},
      {"amsp2 8,1,1,1,1,1", "エラー", "定義されていないスプライト２8を使おうとしました。"},
      {"getspsize 1,%1,$2", "構文エラー", "getspsizeの第三引数は数字変数です。"},
      {"vsp 1000,1", "エラー", "定義されていないスプライト1000を使おうとしました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const HeadlessResult result = game_script::RunScript(Game(std::string("mov %1,1\n") + c.statement));
    ExpectError(result, c.caption, c.message, 5);
  }
}

}  // namespace
