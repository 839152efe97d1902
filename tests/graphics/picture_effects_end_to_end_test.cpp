// What a player sees of the screen effects, overlays, drawing commands,
// layer and drawing-API plug-ins, and what the screenshot and developer
// tool commands leave in the game folder; with their errors byte for byte.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/graphics/bmp_fixture.h"
#include "tests/plugins/test_plugins.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/row_name.h"
#include "tests/support/script_text.h"

namespace {

using bmp_fixture::Bmp;
using bmp_fixture::Files;
using bmp_fixture::kBlack;
using bmp_fixture::kBlue;
using bmp_fixture::kGreen;
using bmp_fixture::kRed;
using bmp_fixture::kWhite;
using bmp_fixture::Solid;
using game_script::Game;
using test_support::Bitmap;
using test_support::GameFolder;
using test_support::HeadlessResult;

// A game folder played once; the files it holds afterwards stay readable.
struct Played {
  GameFolder game;
  HeadlessResult result;
  // Read is only called on a name that Exists reports, so a file the run never wrote compares as
  // an empty string.
  std::string Read(const std::string& name) const { return game.Exists(name) ? game.Read(name) : ""; }
};

// Everything one headless play needs; Script fills in the script and files, and tests set the
// other fields before handing the run to Play.
struct GameRun {
  std::string script;
  Files files;
  std::vector<std::pair<std::string, std::string>> plugins;  // test plug-in, file name in the game
  // Passed to the headless run as its time limit; the quake tests lower it to 9000 to stop part
  // way through an effect, and the drawing-API test raises it to 60000.
  long maxMs = 20000;
  std::vector<std::string> setUp;  // shell commands run in the game folder first (fixtures)
  std::string events;              // the player's input (--events)
};

// Only the script and files are set; plug-ins, set-up commands and events stay empty, and maxMs
// keeps 20000.
GameRun Script(std::string script, Files files = {}) {
  GameRun run;
  run.script = std::move(script);
  run.files = std::move(files);
  return run;
}

// Fills a fresh game folder in a fixed order and then plays it headless: the script, the fixture
// files, the plug-ins, then the shell set-up, so set-up commands can already use the written
// files. The folder is returned with the result so its files can be read after the run.
std::unique_ptr<Played> Play(const GameRun& run) {
  auto played = std::make_unique<Played>();
  GameFolder& game = played->game;
  // The script is converted to Shift-JIS and always written as 0.txt.
  game.Write("0.txt", test_support::ShiftJisScript(run.script));
  // Fixture files are written after the script, so a fixture named 0.txt would replace it.
  for (const auto& [name, bytes] : run.files) game.Write(name, bytes);
  // A plug-in that fails to install is recorded as a failure, but the game still runs.
  for (const auto& [plugin, as] : run.plugins) EXPECT_TRUE(InstallTestPlugin(plugin, game.PathOf(as)));
  // Each command runs through the shell from inside the game folder, and a nonzero status is
  // reported together with the command text.
  for (const std::string& command : run.setUp)
    EXPECT_EQ(std::system(("cd '" + game.Path() + "' && " + command).c_str()), 0) << command;
  test_support::HeadlessOptions options;
  options.maxMs = run.maxMs;
  options.events = run.events;
  played->result = test_support::RunHeadless(game.Path(), options);
  return played;
}

// Failure text for assertions: the run's output, followed by the caption and text of the first
// message box when there is one.
std::string Describe(const HeadlessResult& r) {
  return r.output + (r.boxes.empty() ? "" : r.boxes[0].caption + ": " + r.boxes[0].text);
}

// Decodes a BMP with ImageMagick into top-down RGB bytes.
std::string DecodeWithImageMagick(const std::string& folder, const std::string& file) {
  // Every call writes the same decoded.rgb, so each result must be used before the next decode in
  // the same folder.
  const std::string raw = folder + "/decoded.rgb";
  const std::string command = "convert '" + folder + "/" + file + "' -depth 8 'rgb:" + raw + "'";
  // A failed convert gives an empty string, which the callers' size assertions catch.
  if (std::system(command.c_str()) != 0) return "";
  std::ifstream in(raw, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the image size as the text "width height" (for example "160 120"), or gives an empty
// string if identify fails.
std::string IdentifySize(const std::string& folder, const std::string& file) {
  const std::string out = folder + "/size.txt";
  const std::string command = "identify -format '%w %h' '" + folder + "/" + file + "' > '" + out + "'";
  if (std::system(command.c_str()) != 0) return "";
  return test_support::ReadHostFile(out);
}

// Packs the three bytes at pixel (x, y) as 0xRRGGBB; for width 640, pixel (200, 100) starts at
// byte (100 * 640 + 200) * 3 = 192600.
uint32_t RgbOfDecoded(const std::string& rgb, int width, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return static_cast<uint8_t>(rgb[i]) << 16 | static_cast<uint8_t>(rgb[i + 1]) << 8 | static_cast<uint8_t>(rgb[i + 2]);
}

// One row of the filter table: its test name, the filter commands placed between the background
// and the display, and the colour expected everywhere on screen.
struct FilterCase {
  const char* name;
  const char* filters;
  uint32_t rgb;
};

// Lets gtest print a row by its name instead of by its bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class PictureFilterTest : public ::testing::TestWithParam<FilterCase> {};

// The filters sit between bg and print 1, so the display command that shows them runs after they
// are set; two opposite corners stand for the whole screen.
TEST_P(PictureFilterTest, MonochromeAndNegativeFiltersColourTheComposedPicture) {
  const FilterCase& c = GetParam();
  auto played = Play(Script(Game(std::string("bg #4080c0,1\n") + c.filters + "\nprint 1")));
  const HeadlessResult& r = played->result;
  ASSERT_EQ(r.exitStatus, 0) << c.filters << Describe(r);
  EXPECT_EQ(r.screenshot.RgbAt(0, 0), c.rgb) << c.filters;
  EXPECT_EQ(r.screenshot.RgbAt(639, 479), c.rgb) << c.filters;
}

// The source colour is 0x4080C0, whose grey is (64 + 128 + 192) / 3 = 128. The lambda turns each
// row's name into the test name, so names must stay valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Filters, PictureFilterTest,
    ::testing::Values(FilterCase{"none", "", 0x4080C0},
                      FilterCase{"monocro", "monocro #ff8000", 0x804000},  // grey 128 times the tint
                      FilterCase{"nega_1", "nega 1", 0xBF7F3F},
                      FilterCase{"nega_1_monocro", "nega 1\nmonocro #FF8000", 0x7F3F00},  // the inverted picture tinted
                      FilterCase{"nega_2_monocro", "nega 2\nmonocro #ff8000", 0x7FBFFF},  // the tinted picture inverted
                      FilterCase{"nega_7", "nega 7", 0x4080C0},                           // other modes do nothing
                      FilterCase{"monocro_off", "monocro #ff8000\nmonocro OFF", 0x4080C0}),
    [](const auto& info) { return info.param.name; });

// No display command follows nega 1, so the last frame still has the unfiltered colour.
TEST(PictureEffectsEndToEndTest, TheFiltersShowOnlyAtTheNextDisplayCommand) {
  auto pending = Play(Script(Game("bg #4080c0,1\nnega 1")));
  EXPECT_EQ(pending->result.screenshot.RgbAt(10, 10), 0x4080C0u);
}

// A variable, a quoted "off" and a misspelt word are all refused with the same syntax error; only
// a #rrggbb literal or a bare off is accepted.
TEST(PictureEffectsEndToEndTest, MonocroOperandErrors) {
  const char* kMessage = "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。";
  game_script::ExpectErrors({
      {"monocro %1", "構文エラー", kMessage, 4},
      {"monocro \"off\"", "構文エラー", kMessage, 4},
      {"monocro onn", "構文エラー", kMessage, 4},
  });
}

TEST(PictureEffectsEndToEndTest, NumbersShowTheirDigitsInsideTheirBox) {
  // Three digit cells of 24 x 24 from (10, 10): ink inside, nothing beside.
  auto played = Play(Script(Game("bg black,1\nprnum 0,123,10,10,24,24,#ffffff\nprint 1")));
  ASSERT_EQ(played->result.exitStatus, 0) << Describe(played->result);
  const auto& shot = played->result.screenshot;
  // Only a 120 x 60 area at the top left is scanned; it covers the box from (10, 10) to (81, 33)
  // with room on every side.
  int inside = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      // Black pixels are background and are not counted.
      if (shot.RgbAt(x, y) == 0) continue;
      (x >= 10 && x < 10 + 3 * 24 && y >= 10 && y < 34 ? inside : outside)++;
    }
  // Any ink at all beside the box fails the test, while inside it only needs more than 50 inked
  // pixels.
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

// A script and the colours it leaves at some points of the screen.
struct PixelsCase {
  // The name labels the row; each pixel entry is an (x, y) point and the 0xRRGGBB colour expected
  // there.
  const char* name;
  const char* script;
  std::vector<std::pair<std::pair<int, int>, uint32_t>> pixels;
};

void PrintTo(const PixelsCase& c, std::ostream* os) { *os << c.name; }

class BarTest : public ::testing::TestWithParam<PixelsCase> {};

// Every bar script runs on black, so kBlack at a point means nothing was drawn there.
TEST_P(BarTest, BarsFillTheirLengthAndMoveCleanly) {
  const PixelsCase& c = GetParam();
  auto played = Play(Script(Game(std::string("bg black,1\n") + c.script)));
  ASSERT_EQ(played->result.exitStatus, 0) << c.script << Describe(played->result);
  for (const auto& [at, rgb] : c.pixels)
    EXPECT_EQ(played->result.screenshot.RgbAt(at.first, at.second), rgb) << c.script << " at " << at.first;
}

// Bar operands as these rows use them: slot, value, x, y, width, height, maximum, colour. A
// maximum of 0 or slot 100 draws nothing, while slot 99 still draws.
INSTANTIATE_TEST_SUITE_P(
    Bars, BarTest,
    ::testing::Values(
        // 50 of 100 over a width of 200: 100 pixels, rows 20..27.
        PixelsCase{"half",
                   "bar 0,50,10,20,200,8,100,#00ff00\nprint 1",
                   {{{10, 20}, kGreen}, {{109, 27}, kGreen}, {{110, 20}, kBlack}, {{10, 28}, kBlack}, {{9, 20}, kBlack}}},
        PixelsCase{"empty", "bar 0,0,10,20,200,8,100,#00ff00\nprint 1", {{{10, 20}, kBlack}}},
        PixelsCase{"no_maximum", "bar 0,50,10,20,200,8,0,#00ff00\nprint 1", {{{10, 20}, kBlack}}},  // no bar
        PixelsCase{"slot_99", "bar 99,50,10,20,200,8,100,#00ff00\nprint 1", {{{10, 20}, kGreen}}},
        PixelsCase{"slot_100", "bar 100,50,10,20,200,8,100,#00ff00\nprint 1", {{{10, 20}, kBlack}}},  // no such slot
        // Moved: the old box is drawn from below again.
        PixelsCase{"moved",
                   "bar 3,100,10,20,50,8,100,#ff0000\nprint 1\nbar 3,100,300,200,50,8,100,#ff0000\nprint 1",
                   {{{10, 20}, kBlack}, {{300, 200}, kRed}, {{349, 207}, kRed}}},
        // Cleared bars stay until their area is composed again.
        PixelsCase{"cleared", "bar 0,100,10,20,50,8,100,#0000ff\nprint 1\nbarclear\nprint 1", {{{10, 20}, kBlue}}},
        PixelsCase{"cleared_composed",
                   "bar 0,100,10,20,50,8,100,#0000ff\nprint 1\nbarclear\nnega 0\nprint 1",
                   {{{10, 20}, kBlack}}}),
    [](const auto& info) { return info.param.name; });

// The key 18, 52, 86 passed to sp_rgb_gradation is 0x123456, the colour painted in the picture;
// the first row of the key area gets red and the last row gets blue.
TEST(PictureEffectsEndToEndTest, GradationRunsFromTheFirstKeyRowToTheLast) {
  // The key colour 0x123456 covers rows 10..20 of columns 5..15.
  const std::string image = Bmp(40, 30, [](int x, int y) {
    return x >= 5 && x <= 15 && y >= 10 && y <= 20 ? 0x123456u : kWhite;
  });
  auto played = Play(Script(Game("lsp 0,\":c;g.bmp\",0,0\nprint 1\n"
                           "sp_rgb_gradation 0,255,0,0,0,0,255,18,52,86,0\nprint 1"),
                      {{"g.bmp", image}}));
  const Bitmap& shot = played->result.screenshot;
  ASSERT_EQ(played->result.exitStatus, 0) << Describe(played->result);
  EXPECT_EQ(shot.RgbAt(5, 10), kRed);
  EXPECT_EQ(shot.RgbAt(15, 20), kBlue);
  EXPECT_EQ(shot.RgbAt(10, 15), 0x7F007Fu);  // half way: (5 * 255) / 10 of each
  // The pixel just left of the key area keeps its white.
  EXPECT_EQ(shot.RgbAt(4, 15), kWhite);
}

// The drawing rows run on a white background with a 20 x 10 red r.bmp, so kWhite at a point means
// the drawing command left it alone.
class DrawingTest : public ::testing::TestWithParam<PixelsCase> {};

TEST_P(DrawingTest, DrawingCommandsPaintTheDisplayedPicture) {
  const Files files = {{"r.bmp", Solid(20, 10, kRed)}};
  const PixelsCase& c = GetParam();
  auto played = Play(Script(Game(std::string("bg white,1\n") + c.script), files));
  ASSERT_EQ(played->result.exitStatus, 0) << c.script << Describe(played->result);
  for (const auto& [at, rgb] : c.pixels)
    EXPECT_EQ(played->result.screenshot.RgbAt(at.first, at.second), rgb) << c.script << " at " << at.first;
}

// drawsp 3 puts the 20 x 10 red sprite at (100, 50), covering columns 100..119 and rows 50..59. At
// alpha 128 over the black that drawclear leaves, red becomes 0x800000.
INSTANTIATE_TEST_SUITE_P(
    Commands, DrawingTest,
    ::testing::Values(
        PixelsCase{"drawfill", "drawfill 0,0,255\ndraw", {{{0, 0}, kBlue}, {{639, 479}, kBlue}}},
        PixelsCase{"drawfill_before_draw", "drawfill 0,0,255", {{{0, 0}, kWhite}}},  // not shown before draw
        PixelsCase{"drawclear", "drawfill 0,0,255\ndrawclear\ndraw", {{{320, 240}, kBlack}}},
        PixelsCase{"drawsp",
                   "lsp 3,\":c;r.bmp\",0,0\nvsp 3,0\ndrawsp 3,0,255,100,50\ndraw",
                   {{{100, 50}, kRed}, {{119, 59}, kRed}, {{99, 50}, kWhite}, {{120, 50}, kWhite}}},
        PixelsCase{"drawsp_half",
                   "lsp 3,\":c;r.bmp\",0,0\nvsp 3,0\ndrawclear\ndrawsp 3,7,128,100,50\ndraw",
                   {{{100, 50}, 0x800000}}},
        // drawsp2 draws half-transparent but the sprite keeps its opacity.
        PixelsCase{"drawsp2",
                   "lsp 3,\":c;r.bmp\",0,0\ndrawclear\ndrawsp2 3,0,128,300,200,100,100,0\ndraw\nprint 1",
                   {{{300, 200}, 0x800000}, {{5, 5}, kRed}}},
        // The window picture read back: what drawfill painted never showed.
        PixelsCase{"ofscpy", "drawfill 0,0,255\nofscpy\ndraw", {{{0, 0}, kWhite}}},
        // bgcopy makes the hand-drawn frame the background of later compositions.
        PixelsCase{"bgcopy",
                   "drawfill 0,255,0\ndraw\nbgcopy\ndrawclear\ndraw\nnega 0\nprint 1",
                   {{{320, 240}, kGreen}}},
        PixelsCase{"drawbg", "drawfill 0,255,0\ndraw\ndrawbg\ndraw", {{{320, 240}, kWhite}}}),
    [](const auto& info) { return info.param.name; });

// A picture with a white column at x = 100 on black.
std::string StripeBackground() {
  return Bmp(640, 480, [](int x, int) { return x == 100 ? kWhite : kBlack; });
}

// Returns the first column on row 240 that is white, or -1 when the row has no white pixel.
int StripeColumn(const Bitmap& shot) {
  for (int x = 0; x < shot.width; ++x)
    if (shot.RgbAt(x, 240) == kWhite) return x;
  return -1;
}

TEST(PictureEffectsEndToEndTest, QuakesMoveThePicture) {
  const Files files = {{"bg.bmp", StripeBackground()}};
  // quakex 1 over 32 s: steps of 2 s, offsets 0, 4, 8, 12, 16 ...; cut in step 4.
  GameRun middle = Script(Game("bg \"bg.bmp\",1\nquakex 1,32000"), files);
  // Cuts the 32-second quake off at 9 seconds, in its fourth step, where the offset is 16: the
  // stripe moves from 100 to 116.
  middle.maxMs = 9000;
  auto mid = Play(middle);
  EXPECT_EQ(StripeColumn(mid->result.screenshot), 116) << Describe(mid->result);
  EXPECT_EQ(mid->result.screenshot.RgbAt(15, 240), kBlack);  // the strip left uncovered
  // Same set-up, but with a white row at y = 100, so the vertical shake can be read on column 320.
  GameRun vertical = Script(Game("bg \"bg.bmp\",1\nquakey 1,32000"), {{"bg.bmp", Bmp(640, 480, [](int, int y) {
                                                             return y == 100 ? kWhite : kBlack;
                                                           })}});
  vertical.maxMs = 9000;
  auto midY = Play(vertical);
  EXPECT_EQ(midY->result.screenshot.RgbAt(320, 112), kWhite);  // 4 * 3 pixels down
}

class QuakeEndTest : public ::testing::TestWithParam<const char*> {};

// After a whole quake the stripe is back at column 100 and its right neighbour is black again, so
// no offset is left behind.
TEST_P(QuakeEndTest, AQuakeEndsWhereItStarted) {
  const Files files = {{"bg.bmp", StripeBackground()}};
  const char* shake = GetParam();
  auto done = Play(Script(Game(std::string("bg \"bg.bmp\",1\n") + shake), files));
  ASSERT_EQ(done->result.exitStatus, 0) << shake << Describe(done->result);
  EXPECT_EQ(StripeColumn(done->result.screenshot), 100) << shake;
  EXPECT_EQ(done->result.screenshot.RgbAt(101, 240), kBlack) << shake;
}

// RowName turns the command text into a valid test name.
INSTANTIATE_TEST_SUITE_P(Shakes, QuakeEndTest, ::testing::Values("quake 4,300", "quakex 2,320", "quakey 2,320"),
                         [](const auto& info) { return test_support::RowName(info.param); });

struct DurationCase {
  const char* effect;
  int ms;
};

void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.effect; }

class EffectDurationTest : public ::testing::TestWithParam<DurationCase> {};

// The timer is reset just before the effect and read just after it, so %1 holds only the effect's
// running time.
TEST_P(EffectDurationTest, HowLongShakesAndTheZoomTake) {
  const DurationCase& c = GetParam();
  auto played = Play(Script(Game(std::string("bg white,1\nresettimer\n") + c.effect + "\ngettimer %1")));
  ASSERT_EQ(played->result.exitStatus, 0) << c.effect << Describe(played->result);
  EXPECT_EQ(played->result.Variable("%1"), std::to_string(c.ms)) << c.effect;
}

// Run times do not always match the time asked for: a quake of 250 ms takes 200 and a flushout of
// 270 takes 280. A zero or negative amplitude or duration takes no time at all, and so does quake
// 3,99.
INSTANTIATE_TEST_SUITE_P(
    Effects, EffectDurationTest,
    ::testing::Values(DurationCase{"quake 3,250", 200}, DurationCase{"quake 3,99", 0},
                      DurationCase{"quake 3,-500", 0}, DurationCase{"quakex 1,160", 160},
                      DurationCase{"quakey 2,320", 320}, DurationCase{"quakex 0,500", 0},
                      DurationCase{"quakex -2,500", 0}, DurationCase{"quakex 1,-160", 0},
                      DurationCase{"flushout 270", 280}, DurationCase{"yugami 540", 560},
                      DurationCase{"flushout -100", 0}),
    [](const auto& info) { return test_support::RowName(info.param.effect); });

// The first run ends right after the flushout and shows white; in the second, the next bg replaces
// that white.
TEST(PictureEffectsEndToEndTest, FlushoutEndsOnWhiteThatTheNextDisplayReplaces) {
  auto white = Play(Script(Game("bg #0000ff,1\nflushout 100")));
  EXPECT_EQ(white->result.screenshot.RgbAt(0, 0), kWhite);
  EXPECT_EQ(white->result.screenshot.RgbAt(320, 240), kWhite);
  auto after = Play(Script(Game("bg #0000ff,1\nflushout 100\nbg #ff0000,1")));
  EXPECT_EQ(after->result.screenshot.RgbAt(320, 240), kRed);
}

TEST(PictureEffectsEndToEndTest, LayerPluginDrawsInItsSpritesPlaceAndTakesMessages) {
  // Sprite 5 is bound to layer slot 0 by the name "*0". The setlayer lines go in Game's third
  // argument: slot 0 gets the parameter 00ff00 after the slash, and slot 1 gets none.
  GameRun run = Script(Game("lsp 5,\"*0\"\nprint 1\n"
               "layermessage 0,\"color:0000ff\"\ngetret %1\ngetret $1\nprint 1\n"
               "layermessage 0,\"long\"\ngetret $2\n",
               "", "setlayer 0,0,\"layer.dll/00ff00\"\nsetlayer 1,50,\"layer.dll\"\n"));
  // The test plug-in is installed as layer.so, while the script names layer.dll.
  run.plugins = {{"layer_plugin", "layer.so"}};
  auto played = Play(run);
  const HeadlessResult& r = played->result;
  ASSERT_EQ(r.exitStatus, 0) << Describe(r);
  // The last frame is blue, not the green given at Initialize, so the color message reached the
  // plug-in before the second Draw.
  EXPECT_EQ(r.screenshot.RgbAt(0, 0), kBlue);
  EXPECT_EQ(r.screenshot.RgbAt(639, 479), kBlue);
  // 12 is the length of "color:0000ff", the text that was sent.
  EXPECT_EQ(r.Variable("%1"), "12");
  EXPECT_EQ(r.Variable("$1"), "got color:0000ff");
  EXPECT_EQ(r.Variable("$2"), std::string(255, 'x'));  // cut at the buffer's end
  // Both slots share one library; each Initialize gets its own parameters,
  // and Finalize runs once per slot at the end.
  EXPECT_EQ(played->Read("layer_calls.txt"),
            "Initialize 00ff00\nInitialize \nDraw 0 0 640 480\nMessage color:0000ff\nDraw 0 0 640 480\n"
            "Message long\nFinalize\nFinalize\n");

  // A hidden layer sprite is not drawn.
  GameRun hidden = Script(Game("lsp 5,\"*0\",255\nvsp 5,0\nprint 1", "", "setlayer 0,0,\"layer.dll/00ff00\"\n"));
  hidden.plugins = {{"layer_plugin", "layer.so"}};
  auto quiet = Play(hidden);
  EXPECT_EQ(quiet->Read("layer_calls.txt"), "Initialize 00ff00\nFinalize\n");
  EXPECT_EQ(quiet->result.screenshot.RgbAt(0, 0), kBlack);
}

TEST(PictureEffectsEndToEndTest, LayerErrors) {
  // Slot numbers 32 and -1 are both refused when the slot is set up.
  game_script::ExpectErrors({{"", "エラー", "レイヤ番号が不正です", 2}}, "", "setlayer 32,0,\"layer.dll\"\n");
  game_script::ExpectErrors({{"", "エラー", "レイヤ番号が不正です", 2}}, "", "setlayer -1,0,\"layer.dll\"\n");
  // A message to an empty slot (3) and one to an out-of-range slot (32) get the same error.
  game_script::ExpectErrors({
      {"layermessage 3,\"x\"", "エラー", "そのレイヤにはメッセージ関数がありません。", 4},
      {"layermessage 32,\"x\"", "エラー", "そのレイヤにはメッセージ関数がありません。", 4},
  });
}

TEST(PictureEffectsEndToEndTest, DrawingApiPluginReachesEveryExport) {
  // g.bmp: 3 x 2, top-left red, bottom-left blue.
  const std::string image = Bmp(3, 2, [](int x, int y) { return x == 0 ? (y == 0 ? kRed : kBlue) : kWhite; });
  // Each step separated by a semicolon reaches one plug-in export and leaves one line in
  // api_calls.txt; colons separate a step's own arguments.
  const char* steps =
      "size;window;dcs;font;data:0;data:1000;dib:g.bmp;dibzero;fill:0:255:0;refresh;events;oma:none.txt;"
      "sp:0:5:300:100:100;render:0:0:200:0:255;bltsp:w:1;bltbg:d;bg2:320:240:100:100:0;sp2:0:0:255:50:400:100:100:0;"
      "bg;clear";
  // The first exec_dll logs fill, refresh, sp and bltsp; the second logs every step in the order
  // given.
  GameRun run = Script(Game("lsp 0,\":c;r.bmp\",0,0\nlsp 1,\":c;g.bmp\",0,0\nbg black,1\n"
               "exec_dll \"api.dll/fill:0:255:0;refresh;sp:0:5:300:100:100;bltsp:w:1\"\n"
               "exec_dll \"api.dll/" + std::string(steps) + "\""),
          {{"r.bmp", Solid(20, 10, kRed)}, {"g.bmp", image}});
  run.plugins = {{"drawing_api_plugin", "api.so"}};
  // The long step list needs more time than the default 20000 ms.
  run.maxMs = 60000;
  auto played = Play(run);
  const HeadlessResult& r = played->result;
  ASSERT_EQ(r.exitStatus, 0) << Describe(r);
  // data:1000 names no sprite and reports 0 0 0; r.bmp reports 20 10 1. The dib line shows g.bmp
  // read top-down (red on top, blue below) and then freed.
  EXPECT_EQ(played->Read("api_calls.txt"),
            "fill\nrefresh\nsp\nbltsp\n"
            "size 640 480\nwindow same\ndcs distinct\n"
            "font [\x82l\x82r \x83S\x83V\x83" "b\x83N] -7\n"  // the default face, ＭＳ ゴシック in Shift-JIS
            "data 20 10 1\ndata 0 0 0\n"
            "dib 3 2 0 top ff0000 bottom 0000ff freed\ndibzero\nfill\nrefresh\nevents 0\noma 0\n"
            "sp\nrender\nbltsp\nbltbg\nbg2\nsp2\nbg\nclear\n");
}

// The face the player picked in the font menu comes with its row there.
TEST(PictureEffectsEndToEndTest, FontTypeReportsTheFontMenuRowPicked) {
  GameRun run = Script(Game("wait 1000\nexec_dll \"api.dll/font\""));
  run.plugins = {{"drawing_api_plugin", "api.so"}};
  // At 1000 ms the player picks row 0 of the font menu; the wait keeps the font query after that
  // pick.
  run.events = "1000 menu 0\n";
  auto played = Play(run);
  ASSERT_EQ(played->result.exitStatus, 0) << Describe(played->result);
  const std::string calls = played->Read("api_calls.txt");
  ASSERT_GE(calls.size(), 4u) << calls;
  // The log ends with the face in brackets followed by the menu row, 0.
  EXPECT_EQ(calls.substr(calls.size() - 4), "] 0\n") << calls;
  EXPECT_EQ(calls.find("\x82l\x82r"), std::string::npos) << "still the default face: " << calls;
}

TEST(PictureEffectsEndToEndTest, DrawingApiDrawsWhatAPlayerSees) {
  const std::string image = Bmp(3, 2, [](int x, int y) { return x == 0 ? (y == 0 ? kRed : kBlue) : kWhite; });
  // Both sprites are hidden, so whatever shows of them comes from the plug-in's own drawing. Green
  // fills the screen, sprite 0 goes to (100, 100), and sprite 1 is copied to the window at (0, 0).
  GameRun run = Script(Game("lsp 0,\":c;r.bmp\",0,0\nlsp 1,\":c;g.bmp\",0,0\nvsp 0,0\nvsp 1,0\nbg black,1\n"
               "exec_dll \"api.dll/fill:0:255:0;sp:0:5:300:100:100;refresh;bltsp:w:1\""),
          {{"r.bmp", Solid(20, 10, kRed)}, {"g.bmp", image}});
  run.plugins = {{"drawing_api_plugin", "api.so"}};
  auto played = Play(run);
  const Bitmap& shot = played->result.screenshot;
  ASSERT_EQ(played->result.exitStatus, 0) << Describe(played->result);
  EXPECT_EQ(shot.RgbAt(320, 240), kGreen);
  EXPECT_EQ(shot.RgbAt(100, 100), kRed);  // alpha 300 kept to 255: opaque
  EXPECT_EQ(shot.RgbAt(119, 109), kRed);
  EXPECT_EQ(shot.RgbAt(0, 0), kRed);  // BltSpriteTo on the window
  EXPECT_EQ(shot.RgbAt(0, 1), kBlue);
  // g.bmp is only three columns wide, so column 3 keeps the green fill.
  EXPECT_EQ(shot.RgbAt(3, 0), kGreen);
}

TEST(PictureEffectsEndToEndTest, SavedScreenshotsDecodeToTheScreen) {
  // Left half red, right half blue, a white dot at (200, 100).
  const std::string picture = Bmp(640, 480, [](int x, int y) {
    if (x == 200 && y == 100) return kWhite;
    return x < 320 ? kRed : kBlue;
  });
  // savescreenshot writes a capture once: the later gone.bmp and d.bmp are never written.
  // savescreenshot2 keeps the capture, so a.bmp, b.bmp and shots\c.bmp are the same. Nothing is
  // written after deletescreenshot or after a capture of width 0.
  GameRun run = Script(Game("bg \"lr.bmp\",1\n"
               "getscreenshot 640,480\nsavescreenshot \"full.bmp\"\nsavescreenshot \"gone.bmp\"\n"
               "getscreenshot 160,120\nsavescreenshot2 \"a.bmp\"\nsavescreenshot2 \"b.bmp\"\n"
               "savescreenshot \"shots\\c.bmp\"\nsavescreenshot \"d.bmp\"\n"
               "getscreenshot 160,120\ndeletescreenshot\nsavescreenshot \"e.bmp\"\n"
               "getscreenshot 0,120\nsavescreenshot \"f.bmp\"\n"),
          {{"lr.bmp", picture}});
  // The shots folder must exist before the game writes shots\c.bmp into it.
  run.setUp = {"mkdir shots"};
  auto played = Play(run);
  const GameFolder& game = played->game;
  ASSERT_EQ(played->result.exitStatus, 0) << Describe(played->result);
  const std::string full = DecodeWithImageMagick(game.Path(), "full.bmp");
  // The size check makes sure the decode worked before the loop reads 640 x 480 pixels from it.
  ASSERT_EQ(full.size(), 640u * 480 * 3);
  const Bitmap& shot = played->result.screenshot;
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) differing += RgbOfDecoded(full, 640, x, y) != shot.RgbAt(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(RgbOfDecoded(full, 640, 200, 100), kWhite);

  EXPECT_EQ(IdentifySize(game.Path(), "a.bmp"), "160 120");
  // 54 header bytes plus 120 rows of 160 * 3 = 480 bytes, which need no padding since 480 is a
  // multiple of 4: 54 + 57600 = 57654.
  EXPECT_EQ(game.Read("a.bmp").size(), 57654u);  // rows of 480 bytes
  EXPECT_EQ(game.Read("a.bmp"), game.Read("b.bmp"));
  EXPECT_EQ(game.Read("a.bmp"), game.Read("shots/c.bmp"));
  const std::string small = DecodeWithImageMagick(game.Path(), "a.bmp");
  ASSERT_EQ(small.size(), 160u * 120 * 3);
  EXPECT_EQ(RgbOfDecoded(small, 160, 79, 60), kRed);  // a 4 x 4 average never mixes the halves
  EXPECT_EQ(RgbOfDecoded(small, 160, 80, 60), kBlue);
  EXPECT_EQ(RgbOfDecoded(small, 160, 50, 25), 0xFF1010u);  // the dot: a sixteenth of white, rounded twice
  // Saves the capture had already used, one made after deletescreenshot, and one with width 0:
  // none of these files may exist.
  for (const char* none : {"gone.bmp", "d.bmp", "e.bmp", "f.bmp"}) EXPECT_FALSE(game.Exists(none)) << none;
}

TEST(PictureEffectsEndToEndTest, DeveloperToolsWriteTheirFiles) {
  const std::string halves = Bmp(200, 100, [](int x, int) { return x < 100 ? kRed : kBlue; });
  // Renders on black and on white: 5 columns each side and 3 rows on top are
  // background; inside, grey is the same on both, and one pixel is half
  // transparent (black on black, grey on white).
  auto render = [](uint32_t background) {
    return Bmp(30, 20, [background](int x, int y) {
      if (x < 5 || x >= 25 || y < 3) return background;
      if (x == 10 && y == 10) return background == kBlack ? kBlack : 0x808080u;
      return 0x404040u;
    });
  };
  // bw2a "x" gets x_b.bmp and x_w.bmp, bw2a2 "y" gets only a black render, and bw2a3 "n.bmp" gets
  // same-named renders in folders b and w.
  const Files files = {{"a.bmp", halves},          {"s10.bmp", Solid(10, 4, kGreen)},
                       {"x_b.bmp", render(kBlack)}, {"x_w.bmp", render(kWhite)},
                       {"y_b.bmp", render(kBlack)},
                       {"b/n.bmp", render(kBlack)}, {"w/n.bmp", render(kWhite)},
                       {"g.bmp", Bmp(2, 1, [](int, int) { return 0x1E140Au; })}};
  // bmpcut 2,1 splits the 200 x 100 picture into _a.bmp00.bmp and _a.bmp10.bmp. Three chainbmp
  // calls of a 10 x 4 image give a 30 x 4 out.bmp. createdummy is passed in Game's third argument.
  GameRun run = Script(Game("bmpcut \"a.bmp\",2,1\nchainbmp \"s10.bmp\"\nchainbmp \"s10.bmp\"\nchainbmp \"s10.bmp\"\n"
               "bw2a \"x\"\nbw2a2 \"y\"\nbw2a3 \"n.bmp\"\ngrptest \"g.bmp\"\nfont2bmp \"face\",8,16\n"
               "bg black,1\nconvgif \"p.gif\"\nnega 0\nprint 1",
               "", "createdummy \"dummy.bmp\"\n"),
          files);
  // Makes the 8 x 4 green GIF that convgif shows at the top left.
  run.setUp = {"convert -size 8x4 xc:'#00ff00' p.gif"};
  auto played = Play(run);
  const GameFolder& game = played->game;
  ASSERT_EQ(played->result.exitStatus, 0) << Describe(played->result);
  const std::string folder = game.Path();

  // The left half of the cut is red down to its last pixel at (99, 99); the right half starts blue
  // at (0, 0).
  EXPECT_EQ(IdentifySize(folder, "_a.bmp00.bmp"), "100 100");
  EXPECT_EQ(RgbOfDecoded(DecodeWithImageMagick(folder, "_a.bmp00.bmp"), 100, 99, 99), kRed);
  EXPECT_EQ(RgbOfDecoded(DecodeWithImageMagick(folder, "_a.bmp10.bmp"), 100, 0, 0), kBlue);
  EXPECT_EQ(IdentifySize(folder, "out.bmp"), "30 4");

  // bw2a: 10 columns narrower per half, 3 rows lower; mask 0 inside, 128 at the
  // half-transparent pixel (now at 5, 7).
  EXPECT_EQ(IdentifySize(folder, "out/x.bmp"), "40 17");
  const std::string alpha = DecodeWithImageMagick(folder, "out/x.bmp");
  // The colour half on the left keeps the grey 0x404040, and the mask half starts at column 20
  // with 0, which is opaque.
  EXPECT_EQ(RgbOfDecoded(alpha, 40, 0, 0), 0x404040u);
  EXPECT_EQ(RgbOfDecoded(alpha, 40, 20, 0), 0x000000u);
  EXPECT_EQ(RgbOfDecoded(alpha, 40, 25, 7), 0x808080u);
  // bw2a2: white assumed behind; the grey gains (765 - 192) / 3 on it.
  EXPECT_EQ(IdentifySize(folder, "out/y.bmp"), "40 17");
  EXPECT_EQ(RgbOfDecoded(DecodeWithImageMagick(folder, "out/y.bmp"), 40, 20, 0), 0xBFBFBFu);
  EXPECT_EQ(IdentifySize(folder, "out/n.bmp"), "60 20");  // bw2a3 keeps the whole render
  // Column 30 is the mask half of the 60-wide bw2a3 image; it is white at the top row, which is
  // background in the render.
  EXPECT_EQ(RgbOfDecoded(DecodeWithImageMagick(folder, "out/n.bmp"), 60, 30, 0), kWhite);

  // grptest: differences 10, 20, 30 from 0, then 0 three times; CR LF lines.
  EXPECT_EQ(game.Read("out.txt"), test_support::Sjis("\"g.bmp\" 解析結果\r\n0 = 3\r\n10 = 1\r\n20 = 1\r\n30 = 1\r\n"));
  EXPECT_EQ(IdentifySize(folder, "testfont.bmp"), "456 16");  // 57 characters of 8 pixels
  EXPECT_EQ(IdentifySize(folder, "dummy.bmp"), "640 480");
  // The top-right corner of the 640 x 480 dummy image is white.
  EXPECT_EQ(RgbOfDecoded(DecodeWithImageMagick(folder, "dummy.bmp"), 640, 639, 0), kWhite);
  // convgif: the GIF on the background at (0, 0).
  EXPECT_EQ(played->result.screenshot.RgbAt(7, 3), kGreen);
  // Column 8 is just past the 8-pixel-wide GIF, so it keeps the black background.
  EXPECT_EQ(played->result.screenshot.RgbAt(8, 3), kBlack);
}

}  // namespace
