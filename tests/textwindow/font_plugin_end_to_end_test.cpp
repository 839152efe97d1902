// Glyph type 3 through a font plug-in, as a player sees it through
// ombrel-headless: `dllfont` binds the test plug-in, whose glyphs are solid
// boxes two pixels inside each 20 x 20 glyph cell; without a plug-in type 3
// looks exactly like type 0.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/plugins/test_plugins.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"

namespace {

using game_script::Game;
using test_support::Bitmap;
using test_support::HeadlessOptions;

// A 20 x 20 window font at a pitch of 24 over a white screen.
const char* const kWindow = "setwindow 10,300,20,3,20,20,4,6,0,0,0,#999999,0,290,639,479\nbg white,1\n";

struct PluginRun {
  Bitmap shot;
  std::string calls;  // what the plug-in was asked to draw
};

// `define` may bind the plug-in, installed as "box.so" with `plugin` set.
PluginRun Play(const std::string& define, const std::string& start, bool plugin = true) {
  test_support::GameFolder game;
  if (plugin) {
    EXPECT_TRUE(InstallTestPlugin("font_plugin", game.PathOf("box.so")));
  }
  game.Write("0.txt", test_support::ShiftJisScript(Game(std::string(kWindow) + start + "\nprint 1", "", define)));
  HeadlessOptions options;
  options.maxMs = 5000;
  PluginRun run;
  run.shot = test_support::RunHeadless(game.Path(), options).screenshot;
  run.calls = test_support::ReadHostFile(game.PathOf("font_call.txt"));
  return run;
}

// Over the upper screen: the given colour inside the boxes of glyphs at
// x = left, left + pitch, ... (count of them, top row at `top`), white elsewhere.
::testing::AssertionResult BoxesAt(const Bitmap& shot, int left, int top, int pitch, int count, uint32_t rgb) {
  if (shot.width != 640) return ::testing::AssertionFailure() << "no screenshot";
  for (int y = 0; y < 280; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      bool inside = false;
      for (int i = 0; i < count; ++i) {
        const int gx = left + i * pitch;
        inside |= x >= gx + 2 && x < gx + 18 && y >= top + 2 && y < top + 18;
      }
      const uint32_t want = inside ? rgb : 0xFFFFFF;
      if (shot.RgbAt(x, y) != want)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << shot.RgbAt(x, y)
                                             << ", not " << want;
    }
  }
  return ::testing::AssertionSuccess();
}

const char* const kBind = "dllfont \"box.dll\"\n";

struct BoxCase {
  const char* define;
  const char* start;
  int pitch, count;
  uint32_t rgb;
};

class FontPluginBoxesTest : public testing::TestWithParam<BoxCase> {};

TEST_P(FontPluginBoxesTest, PluginGlyphsStandWhereTheCharactersGo) {
  const BoxCase& c = GetParam();
  EXPECT_TRUE(BoxesAt(Play(c.define, c.start).shot, 100, 50, c.pitch, c.count, c.rgb));
}

INSTANTIATE_TEST_SUITE_P(
    Specs, FontPluginBoxesTest,
    testing::Values(
        // The type of the spec, blanks taking no room.
        BoxCase{kBind, "lsp 5,\":s/20,20,0,3;#ff0000あ い\",100,50", 20, 2, 0xFF0000},
        // mojitype 3 for a spec without a type, at the tag's gap ...
        BoxCase{kBind, "mojitype 3\nlsp 5,\":s/20,20,10;#0000ffあい\",100,50", 30, 2, 0x0000FF},
        // ... and with the window's font and pitch.
        BoxCase{kBind, "mojitype 3\nlsp 5,\":s#ff0000あいう\",100,50", 24, 3, 0xFF0000},
        // The second cell draws the second colour.
        BoxCase{kBind, "lsp 5,\":s/20,20,0,3;#ff0000#00ff00あい\",100,50\ncell 5,1", 20, 2, 0x00FF00},
        // An empty name keeps the plug-in bound before.
        BoxCase{"dllfont \"box.dll\"\ndllfont \"\"\n", "lsp 5,\":s/20,20,0,3;#ff0000あ\",100,50", 20, 1, 0xFF0000}));

TEST(FontPluginTest, EachGlyphIsAskedForInEachColourAndOnceForTheMask) {
  const PluginRun run = Play(kBind, "spfont \"box face\",20,20,0,0,0,0\nlsp 5,\":s/20,20,0,3;#ff0000#00ff80あい\",100,50");
  // あ is 82 a0 and い 82 a2 in Shift-JIS; the mask call asks for black.
  EXPECT_EQ(run.calls,
            "82a0|20|20|0 0 0|box face\n82a2|20|20|0 0 0|box face\n"
            "82a0|20|20|255 0 0|box face\n82a2|20|20|255 0 0|box face\n"
            "82a0|20|20|0 255 128|box face\n82a2|20|20|0 255 128|box face\n");
}

// Nothing bound, a library that is not there, and one without a Font entry.
class FontPluginMissingTest : public testing::TestWithParam<const char*> {};

TEST_P(FontPluginMissingTest, TypeThreeDrawsAsTypeZero) {
  const std::string typeZero = "lsp 5,\":s/20,20,0,0;#ff0000あい\",100,50";
  const std::string typeThree = "lsp 5,\":s/20,20,0,3;#ff0000あい\",100,50";
  const Bitmap expected = Play("", typeZero, false).shot;
  ASSERT_EQ(expected.width, 640);
  test_support::GameFolder game;
  EXPECT_TRUE(InstallTestPlugin("general_plugin", game.PathOf("other.so")));
  game.Write("0.txt", test_support::ShiftJisScript(Game(std::string(kWindow) + typeThree + "\nprint 1", "", GetParam())));
  HeadlessOptions options;
  options.maxMs = 5000;
  EXPECT_EQ(test_support::RunHeadless(game.Path(), options).screenshot.pixels, expected.pixels);
}

INSTANTIATE_TEST_SUITE_P(Bindings, FontPluginMissingTest,
                         testing::Values("", "dllfont \"none.dll\"\n", "dllfont \"other.dll\"\n"));

}  // namespace
