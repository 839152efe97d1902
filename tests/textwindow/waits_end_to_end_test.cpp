// The waits as a player meets them, through ombrel-headless on the virtual
// clock: click waits that end on the player's click and not before, timed
// waits of their exact length, skip and autoclick, the animated click cursor
// and sprite cells on the screen, layer plug-in timer turns, spwait, closing
// the window inside any wait, and the wait commands' errors byte for byte.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/graphics/bmp_fixture.h"
#include "tests/plugins/test_plugins.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"

namespace {

using bmp_fixture::kBlack;
using bmp_fixture::kBlue;
using bmp_fixture::kGreen;
using bmp_fixture::kRed;
using game_script::Game;
using game_script::RunScript;
using test_support::Bitmap;
using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

long Number(const HeadlessResult& r, const char* variable) { return std::stol(r.Variable(variable)); }

HeadlessResult RunWithEvents(const std::string& start, const std::string& events, long maxMs = 8000) {
  HeadlessOptions options;
  options.events = events;
  options.maxMs = maxMs;
  return RunScript(Game(start), options);
}

// Plays the script in a folder holding `files`; keeps the screenshot.
struct Played {
  GameFolder game;
  HeadlessResult result;
};

void Play(Played& played, const std::string& script, const bmp_fixture::Files& files, const std::string& events = "",
          long maxMs = 8000) {
  played.game.Write("0.txt", test_support::ShiftJisScript(script));
  for (const auto& [name, bytes] : files) played.game.Write(name, bytes);
  HeadlessOptions options;
  options.events = events;
  options.maxMs = maxMs;
  played.result = test_support::RunHeadless(played.game.Path(), options);
}

// Three 10 x 10 cells side by side: red, green, blue; the top-left pixel is
// the key colour of ':l' specs.
std::string ThreeCells(uint32_t key = 0xFF00FF) {
  return bmp_fixture::Bmp(30, 10, [key](int x, int y) -> uint32_t {
    if (x == 0 && y == 0) return key;
    return x < 10 ? kRed : x < 20 ? kGreen : kBlue;
  });
}

int CountColour(const Bitmap& shot, uint32_t rgb) {
  int count = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) count += shot.RgbAt(x, y) == rgb;
  return count;
}

// --- Click waits ---------------------------------------------------------

TEST(WaitsEndToEndTest, AClickWaitEndsOnTheScriptedClickAndNotBefore) {
  const std::string start = "resettimer\nclick\ngettimer %1";
  const HeadlessResult early = RunWithEvents(start, "1500 click 10 10\n");
  const HeadlessResult late = RunWithEvents(start, "2500 click 10 10\n");
  ASSERT_EQ(early.exitStatus, 0) << early.output;
  ASSERT_EQ(late.exitStatus, 0) << late.output;
  EXPECT_NEAR(Number(late, "%1") - Number(early, "%1"), 1000, 20);
  // Without a click the game is still waiting when the time runs out.
  const HeadlessResult none = RunWithEvents(start + "\nmov %2,1", "", 4000);
  EXPECT_EQ(none.exitStatus, 3);
  EXPECT_EQ(none.Variable("%2"), "0");
}

struct LrclickCase {
  const char* name;
  const char* event;
  const char* result;
};

void PrintTo(const LrclickCase& c, std::ostream* os) { *os << c.name; }

class LrclickTest : public ::testing::TestWithParam<LrclickCase> {};

TEST_P(LrclickTest, ReportsWhichButtonEndedIt) {
  const LrclickCase& c = GetParam();
  const HeadlessResult r = RunWithEvents("mov %1,7\nlrclick\ngetret %1", c.event);
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  EXPECT_EQ(r.Variable("%1"), c.result);
}

INSTANTIATE_TEST_SUITE_P(Buttons, LrclickTest,
                         ::testing::Values(LrclickCase{"left", "1000 click 5 5\n", "1"},
                                           LrclickCase{"right", "1000 rclick 5 5\n", "0"}),
                         [](const ::testing::TestParamInfo<LrclickCase>& info) { return info.param.name; });

TEST(WaitsEndToEndTest, TheSkipKeyDoesNotEndLrclick) {
  const HeadlessResult held = RunWithEvents("lrclick\nmov %2,1", "400 keydown ctrl\n", 3000);
  EXPECT_EQ(held.exitStatus, 3);
}

TEST(WaitsEndToEndTest, ClickposStoresThePositionOfTheClickThatEndedTheWait) {
  const HeadlessResult r = RunWithEvents("clickclear\nclickpos %1,%2", "1000 click 123 45\n");
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  EXPECT_EQ(r.Variable("%1"), "123");
  EXPECT_EQ(r.Variable("%2"), "45");
}

TEST(WaitsEndToEndTest, TheSkipKeyPassesClickWaitsAndAutoclickStillWaitsItsTime) {
  const HeadlessResult skip = RunWithEvents("resettimer\nclick\nclick\ngettimer %1", "400 keydown ctrl\n");
  ASSERT_EQ(skip.exitStatus, 0) << skip.output;
  EXPECT_LT(Number(skip, "%1"), 30);
  // Autoclick ends each wait after its time; clicks and the skip key do not.
  const HeadlessResult autoclick =
      RunWithEvents("autoclick 400\nresettimer\nclick\nclick\ngettimer %1\nautoclick 0\nclick\nmov %2,1",
                    "400 keydown ctrl\n700 click 5 5\n1000 keyup ctrl\n", 4000);
  EXPECT_EQ(autoclick.exitStatus, 3) << autoclick.output;  // autoclick 0: the last wait needs a click
  EXPECT_NEAR(Number(autoclick, "%1"), 800, 30);
  EXPECT_EQ(autoclick.Variable("%2"), "0");
}

TEST(WaitsEndToEndTest, AutoModeSwitchedOnByItsMenuCommandAdvancesAfterItsTime) {
  // Events count from the start of the run, about 500 ms before the first
  // statement: the menu pick lands during the first wait.
  const std::string start = "automode_time 1000\nresettimer\n!s0あ@い@\ngettimer %1";
  const HeadlessResult automatic = RunWithEvents(start, "1000 menu 40019\n", 6000);
  ASSERT_EQ(automatic.exitStatus, 0) << automatic.output;
  // Each of the two waits lasts the auto time from its own start.
  EXPECT_NEAR(Number(automatic, "%1"), 2000, 100);
  // Without the menu pick the game still waits for a click.
  const HeadlessResult manual = RunWithEvents(start + "\nmov %2,1", "", 6000);
  EXPECT_EQ(manual.exitStatus, 3);
  EXPECT_EQ(manual.Variable("%2"), "0");
}

// --- Timed waits ---------------------------------------------------------

struct TimedCase {
  const char* command;
  const char* events;
  long lastsMin, lastsMax;  // gettimer after the wait
};

class TimedWaitTest : public ::testing::TestWithParam<TimedCase> {};

TEST_P(TimedWaitTest, LastsItsVirtualTimeUnlessThePlayerMayEndIt) {
  const TimedCase& c = GetParam();
  const HeadlessResult r = RunWithEvents(std::string("resettimer\n") + c.command + "\ngettimer %1", c.events);
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  EXPECT_GE(Number(r, "%1"), c.lastsMin);
  EXPECT_LE(Number(r, "%1"), c.lastsMax);
  ASSERT_EQ(r.waits.size(), 1u);
  EXPECT_EQ(r.waits[0].kind, "timed");
  EXPECT_NEAR(r.waits[0].ms, Number(r, "%1"), 5);
}

// The script starts at about 500 virtual ms; events at 1500 fall about
// 1000 ms into the wait.
INSTANTIATE_TEST_SUITE_P(
    Waits, TimedWaitTest,
    ::testing::Values(TimedCase{"wait 2000", "", 2000, 2010}, TimedCase{"delay 2000", "", 2000, 2010},
                      TimedCase{"wait 2000", "1500 click 5 5\n", 2000, 2010},
                      TimedCase{"delay 2000", "1500 click 5 5\n", 900, 1100},
                      TimedCase{"delay 2000", "1500 keydown ctrl\n", 900, 1100},
                      TimedCase{"wait 2000", "1500 keydown ctrl\n", 2000, 2010},
                      TimedCase{"wait 2000", "1500 keydown enter\n1600 keyup enter\n", 1000, 1200},
                      TimedCase{"wait 0", "", 0, 10}));

// --- Cursor and sprite animation -----------------------------------------

// The line cursor (cursor0.bmp, three cells changing every 160 ms back and
// forth) shows from its first cell change until the wait ends.
TEST(WaitsEndToEndTest, TheClickCursorAnimatesDuringTheWaitAndLeavesNoTrace) {
  const std::string start = "setwindow 10,10,20,5,20,20,4,6,0,0,0,#000000,0,0,639,479\n!s0あ@\nmov %1,1";
  Played waiting;
  Play(waiting, Game(start), {{"cursor0.bmp", ThreeCells()}}, "2000 answer yes\n2000 close\n");
  ASSERT_EQ(waiting.result.exitStatus, 0) << waiting.result.output;
  ASSERT_EQ(waiting.result.Variable("%1"), "0");
  const Bitmap& shot = waiting.result.screenshot;
  const int shown = CountColour(shot, kRed) + CountColour(shot, kGreen) + CountColour(shot, kBlue);
  EXPECT_GE(shown, 99);  // one 10 x 10 cell (less the key pixel of the first)

  Played after;
  Play(after, Game(start), {{"cursor0.bmp", ThreeCells()}}, "2000 click 5 5\n");
  ASSERT_EQ(after.result.exitStatus, 0) << after.result.output;
  EXPECT_EQ(after.result.Variable("%1"), "1");
  const Bitmap& clean = after.result.screenshot;
  EXPECT_EQ(CountColour(clean, kRed) + CountColour(clean, kGreen) + CountColour(clean, kBlue), 0);
}

struct CellCase {
  int mode;
  int waitMs;      // after the sprite is shown
  uint32_t cell;   // the colour then on the screen
};

class SpriteCellTest : public ::testing::TestWithParam<CellCase> {};

// Cells of 100 ms: 0 -> 1 at 100, -> 2 at 200, then by the mode.
TEST_P(SpriteCellTest, TheSpriteShowsTheCellItsModeReached) {
  const CellCase& c = GetParam();
  Played played;
  Play(played,
       Game("lsp 1,\":c/3,100," + std::to_string(c.mode) + ";cells.bmp\",0,0\nprint 1\nwait " +
            std::to_string(c.waitMs)),
       {{"cells.bmp", ThreeCells(kRed)}});
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  EXPECT_EQ(played.result.screenshot.RgbAt(5, 5), c.cell);
  EXPECT_EQ(played.result.screenshot.RgbAt(15, 5), kBlack);  // one cell wide
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SpriteCellTest,
    ::testing::Values(CellCase{0, 50, kRed}, CellCase{0, 150, kGreen}, CellCase{0, 250, kBlue},
                      CellCase{0, 350, kRed}, CellCase{1, 250, kBlue}, CellCase{1, 450, kBlue},
                      CellCase{2, 250, kBlue}, CellCase{2, 350, kGreen}, CellCase{2, 450, kRed},
                      CellCase{2, 550, kGreen}));

TEST(WaitsEndToEndTest, ALayerPluginsTimerTicksAtItsIntervalAndRedrawsWhenItSaysSo) {
  Played played;
  played.game.Write("0.txt", test_support::ShiftJisScript(Game(
                                 "lsp 5,\"*0\"\nprint 1\nwait 220\nlayermessage 0,\"dirty\"\nwait 120", "",
                                 "setlayer 0,50,\"layer.dll\"\n")));
  ASSERT_TRUE(InstallTestPlugin("layer_plugin", played.game.PathOf("layer.so")));
  HeadlessOptions options;
  options.maxMs = 8000;
  played.result = test_support::RunHeadless(played.game.Path(), options);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const std::string calls = played.game.Read("layer_calls.txt");
  auto count = [&](const std::string& line) {
    int n = 0;
    for (size_t at = calls.find(line); at != std::string::npos; at = calls.find(line, at + 1)) ++n;
    return n;
  };
  // The first turn comes at once, then each one more than 50 ms after the
  // last: seven turns in the 340 ms of both waits (0, 51, ... 306 ms).
  EXPECT_EQ(count("Timer 0\n") + count("Timer 1\n"), 7) << calls;
  EXPECT_GE(count("Timer 0\n"), 4) << calls;
  EXPECT_GE(count("Timer 1\n"), 2) << calls;
  // A timer that reports a change has the layer drawn again.
  EXPECT_EQ(count("Timer 1\nDraw 0 0 640 480\n"), count("Timer 1\n")) << calls;
}

// --- spwait --------------------------------------------------------------

struct SpwaitCase {
  const char* sprite;  // the lsp operands of sprite 1 (or none)
  long lastsMin, lastsMax;
};

class SpwaitTest : public ::testing::TestWithParam<SpwaitCase> {};

TEST_P(SpwaitTest, WaitsOneCycleOrReturnsAtOnceForASpriteThatCannotMove) {
  const SpwaitCase& c = GetParam();
  Played played;
  Play(played, Game(std::string(c.sprite) + "\nresettimer\nspwait 1\ngettimer %1\nspwait 5000"),
       {{"cells.bmp", ThreeCells(kRed)}});
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  EXPECT_GE(Number(played.result, "%1"), c.lastsMin);
  EXPECT_LE(Number(played.result, "%1"), c.lastsMax);
}

// A loop of three 100 ms cells: cells 1 and 2 come, and the last one stays
// for its whole duration (about 300 ms). A one-shot stops on its last cell
// and waits one more duration; back and forth comes back to cell 0 (about
// 400 ms) and shows it for its duration.
INSTANTIATE_TEST_SUITE_P(
    Sprites, SpwaitTest,
    ::testing::Values(SpwaitCase{"lsp 1,\":c/3,100,0;cells.bmp\",0,0", 290, 330},
                      SpwaitCase{"lsp 1,\":c/3,100,1;cells.bmp\",0,0", 290, 330},
                      SpwaitCase{"lsp 1,\":c/3,100,2;cells.bmp\",0,0", 490, 540},
                      SpwaitCase{"lsp 1,\":c/3,100,3;cells.bmp\",0,0", 0, 5},
                      SpwaitCase{"lsp 1,\":c/3,-1,0;cells.bmp\",0,0", 0, 5},
                      SpwaitCase{"lsp 1,\"cells.bmp\",0,0", 0, 5},
                      SpwaitCase{"lsp 1,\":c/3,100,0;cells.bmp\",0,0\nvsp 1,0", 0, 5},
                      SpwaitCase{"", 0, 5}));

// --- Closing the window --------------------------------------------------

class CloseInsideWaitTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CloseInsideWaitTest, EndsTheRunAtOnceWhenThePlayerSaysYes) {
  const HeadlessResult r =
      RunWithEvents(std::string(GetParam()) + "\nmov %1,1", "1200 answer yes\n1200 close\n", 60000);
  EXPECT_EQ(r.exitStatus, 0) << r.output;
  ASSERT_EQ(r.boxes.size(), 1u) << r.output;
  EXPECT_EQ(r.boxes[0].caption, "終了確認");
  EXPECT_EQ(r.Variable("%1"), "0");
}

INSTANTIATE_TEST_SUITE_P(Waits, CloseInsideWaitTest,
                         ::testing::Values("click", "lrclick", "clickpos %2,%3", "wait 50000", "delay 50000",
                                           "waittimer 50000", "!s0text@", "!s0text\\"));

// --- Settings and errors -------------------------------------------------

TEST(WaitsEndToEndTest, SkipoffAndIsskipReportTheModes) {
  const HeadlessResult r = RunWithEvents("mov %1,9\nskipoff\nisskip %1", "");
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  EXPECT_EQ(r.Variable("%1"), "0");
}

TEST(WaitsEndToEndTest, ErrorsOfTheWaitCommands) {
  game_script::ExpectErrors({
      {"clickpos 1,%2", "構文エラー", "clickposの第一引数は数字変数です。", 4},
      {"clickpos %1,2", "構文エラー", "clickposの第ニ引数は数字変数です。", 4},
      {"isskip 1", "構文エラー", "isskipの引数は数字変数です。", 4},
  });
}

}  // namespace
