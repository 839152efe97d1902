// The button wait as a player meets it, through ombrel-headless: what the
// pointer's hover shows, what a click, a key, the wheel or a time-out returns,
// cursor-key navigation, what extended-button specs draw, the life of a button
// set, and the errors of the button commands.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

using game_script::ErrorCase;
using game_script::Game;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlack = 0x000000;

// Pictures made by ImageMagick: "cells.bmp" two 40 x 30 cells, red then blue;
// "green.bmp" 20 x 20 green; "set.bmp" 80 x 60, its bottom half yellow.
void MakeImages(const test_support::GameFolder& game) {
  const std::string command = "cd '" + game.Path() +
                              "' && convert -size 40x30 xc:'#ff0000' xc:'#0000ff' +append -type truecolor BMP3:cells.bmp"
                              " && convert -size 20x20 xc:'#00ff00' -type truecolor BMP3:green.bmp"
                              " && convert -size 80x30 xc:'#000000' -size 80x30 xc:'#ffff00' -append"
                              " -type truecolor BMP3:set.bmp";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

HeadlessResult Play(const std::string& script, const std::string& events, long maxMs = 6000) {
  test_support::GameFolder game;
  MakeImages(game);
  game.Write("0.txt", test_support::ShiftJisScript(script));
  HeadlessOptions options;
  options.events = events;
  options.maxMs = maxMs;
  return test_support::RunHeadless(game.Path(), options);
}

// Sprite 5 at (100, 100) as button 7, the wait's result into %0.
const char* const kOneSpriteButton =
    "lsp 5,\":c/2,0,3;cells.bmp\",100,100\nprint 1\nbtndef \"\"\nspbtn 5,7\n";

std::vector<int> ButtonResults(const HeadlessResult& result) {
  std::vector<int> results;
  for (const auto& wait : result.waits) {
    if (wait.kind == "button") results.push_back(wait.result);
  }
  return results;
}

// The wait rests like a click wait: an animated sprite (sprite 6, its two
// cells 200 ms each, stopping on the blue one) goes on through it.
TEST(ButtonWaitTest, SpritesAnimateWhileItWaits) {
  const std::string script = std::string("lsp 6,\":c/2,200,1;cells.bmp\",300,300\n") + kOneSpriteButton + "btnwait %0";
  const HeadlessResult result = Play(Game(script), "", 2000);
  EXPECT_EQ(result.screenshot.RgbAt(310, 310), kBlue) << result.output;
}

// The wait leaves the last hover on screen when it returns, so the picture at
// the end shows what the pointer made of the button.
TEST(ButtonWaitTest, TheHoveredSpriteButtonShowsItsSecondCellAndAClickReturnsItsNumber) {
  const std::string script = Game(std::string(kOneSpriteButton) + "btnwait %0");
  const HeadlessResult clicked = Play(script, "1000 move 110 110\n1500 click 139 129\n");
  EXPECT_EQ(clicked.exitStatus, 0) << clicked.output;
  EXPECT_EQ(clicked.screenshot.RgbAt(120, 115), kBlue);
  EXPECT_EQ(clicked.Variable("%0"), "7");
  EXPECT_EQ(ButtonResults(clicked), std::vector<int>{7});
}

TEST(ButtonWaitTest, LeavingTheButtonPutsItsFirstCellBack) {
  const HeadlessResult left = Play(Game(std::string(kOneSpriteButton) + "btnwait %0"),
                                   "1000 move 110 110\n1500 move 300 300\n2000 click 300 300\n");
  EXPECT_EQ(left.screenshot.RgbAt(120, 115), kRed) << left.output;
  EXPECT_EQ(left.Variable("%0"), "0");
}

TEST(ButtonWaitTest, AnImageButtonShowsItsPartOfTheSetImageUnderThePointer) {
  const std::string script = Game("btndef \"set.bmp\"\nbtn 3,200,200,80,30,0,30\nbtnwait %0");
  const HeadlessResult hovered = Play(script, "1000 move 205 205\n1500 click 279 229\n");
  EXPECT_EQ(hovered.screenshot.RgbAt(240, 215), 0xFFFF00u) << hovered.output;
  EXPECT_EQ(hovered.screenshot.RgbAt(240, 235), kBlack);  // only the button's rectangle
  EXPECT_EQ(hovered.Variable("%0"), "3");
}

// One row of the result table: define-block and *start statements before the
// wait, the events, and the result.
struct ResultCase {
  const char* name;
  const char* define;
  const char* setup;
  const char* events;
  int result;
};

class ButtonWaitResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ButtonWaitResultTest, ReturnsTheCodeOfWhatEndedIt) {
  const ResultCase& c = GetParam();
  const std::string script =
      Game(std::string(kOneSpriteButton) + c.setup + "btnwait %0\ngetbtntimer %1", "", c.define);
  const HeadlessResult result = Play(script, c.events);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%0"), std::to_string(c.result));
  EXPECT_EQ(ButtonResults(result), std::vector<int>{c.result});
}

const ResultCase kResultCases[] = {
    {"ClickOnTheButton", "", "", "1000 click 110 110\n", 7},
    {"ClickOnNothing", "", "", "1000 click 300 300\n", 0},
    {"RightClick", "", "", "1000 rclick 110 110\n", -1},
    {"WheelForward", "usewheel\n", "", "1000 wheel 1\n", -2},
    {"WheelBackward", "usewheel\n", "", "1000 wheel -1\n", -3},
    {"WheelUnreported", "", "btntime 2000\n", "1000 wheel 1\n", -2},
    {"TimeOut", "", "btntime 1500\n", "", -2},
    {"TimeOutWithWheel", "usewheel\n", "btntime 1500\n", "", -5},
    {"OutsideTheArea", "", "btnarea -400\n", "1000 move 110 110\n1200 move 110 450\n", -4},
    {"MaskedButton", "", "maskbtn 7\n", "1000 click 110 110\n", 0},
    {"MouseOver", "", "getmouseover 7,7\n", "1000 move 110 110\n", 7},
    {"MouseOverOutsideTheRange", "", "getmouseover 1,6\nbtntime 1500\n", "1000 move 110 110\n", -2},
    {"Esc", "useescspc\n", "", "1000 key esc\n", -10},
    {"Space", "useescspc\n", "", "1000 key space\n", -11},
    {"SpaceAsAClick", "useescspc\n", "spclclk\n", "1000 move 110 110\n1200 key space\n", 7},
    {"EnterAsAClick", "", "", "1000 move 110 110\n1200 key enter\n", 7},
    {"PageUp", "", "getpage\n", "1000 key pageup\n", -12},
    {"PageUpAlone", "", "getpageup\n", "1000 key pageup\n", -12},
    {"PageDown", "", "getpage\n", "1000 key pagedown\n", -13},
    {"Enter", "", "getenter\n", "1000 key enter\n", -19},
    {"Tab", "", "gettab\n", "1000 key tab\n", -20},
    {"F1", "", "getfunction\n", "1000 key f1\n", -21},
    {"F12", "", "getfunction\n", "1000 key f12\n", -32},
    {"Up", "", "getcursor\n", "1000 key up\n", -40},
    {"Right", "", "getcursor\n", "1000 key right\n", -41},
    {"Down", "", "getcursor\n", "1000 key down\n", -42},
    {"Left", "", "getcursor\n", "1000 key left\n", -43},
    {"Insert", "", "getinsert\n", "1000 key insert\n", -50},
    {"Z", "", "getzxc\n", "1000 key z\n", -51},
    {"X", "", "getzxc\n", "1000 key x\n", -52},
    {"C", "", "getzxc\n", "1000 key c\n", -53},
    {"KeyNotSwitchedOn", "", "btntime 1500\n", "1000 key pageup\n1100 key tab\n1200 key f1\n", -2},
    {"EnterHeldFromTheStart", "", "getenter\nbtntime 1500\n", "100 keydown enter\n3000 keyup enter\n", -2},
};

INSTANTIATE_TEST_SUITE_P(Results, ButtonWaitResultTest, ::testing::ValuesIn(kResultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonWaitTest, AfterATimeOutTheTimerGivesTheTimeOut) {
  const std::string timeout = Game(std::string(kOneSpriteButton) + "btntime 3000\nbtnwait %0\ngetbtntimer %1",
                                   "", "usewheel\n");
  const HeadlessResult timed = Play(timeout, "");
  EXPECT_EQ(timed.Variable("%0"), "-5");
  EXPECT_EQ(timed.Variable("%1"), "3000");
}

TEST(ButtonWaitTest, AfterAClickTheTimerGivesTheTimeTheWaitRan) {
  const HeadlessResult clicked =
      Play(Game(std::string(kOneSpriteButton) + "resettimer\nbtnwait %0\ngettimer %2\ngetbtntimer %1"),
           "2000 click 110 110\n");
  const int waited = std::stoi(clicked.Variable("%1"));
  EXPECT_GT(waited, 1000) << clicked.output;
  EXPECT_LE(waited, std::stoi(clicked.Variable("%2")));
}

// Buttons 1 and 2 at (100, 100) and (100, 200); Enter clicks the hovered one.
class ButtonNavigationTest : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(ButtonNavigationTest, CursorKeysMoveThePointerBetweenButtons) {
  const std::string script = Game(
      "lsp 5,\":c/2,0,3;cells.bmp\",100,100\nlsp 6,\":c/2,0,3;cells.bmp\",100,200\nprint 1\n"
      "btndef \"\"\nspbtn 5,1\nspbtn 6,2\nbtnwait %0");
  const HeadlessResult result = Play(script, std::string(GetParam().first) + "3000 key enter\n");
  EXPECT_EQ(result.Variable("%0"), std::to_string(GetParam().second)) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Keys, ButtonNavigationTest,
                         ::testing::Values(std::make_pair("1000 key down\n", 1),
                                           std::make_pair("1000 key down\n1500 key down\n", 2),
                                           std::make_pair("1000 key down\n1500 key down\n2000 key down\n", 1),
                                           std::make_pair("1000 key up\n", 2),
                                           std::make_pair("1000 key up\n1500 key up\n", 1),
                                           std::make_pair("", 0)),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ButtonWaitTest, DeletedButtonsStillTakeTheCursorKeysButNeverAClick) {
  // Down puts the pointer at x 999, where nothing is.
  const HeadlessResult result = Play(Game(std::string(kOneSpriteButton) + "delbtn 7\nbtnwait %0\nbtnwait %1"),
                                     "1000 click 110 110\n2000 key down\n2500 key enter\n");
  EXPECT_EQ(ButtonResults(result), (std::vector<int>{0, 0})) << result.output;
}

TEST(ButtonWaitTest, TheLaterOfTwoOverlappingButtonsWins) {
  const std::string script = Game(
      "lsp 5,\":c/2,0,3;cells.bmp\",100,100\nlsp 6,\":c/2,0,3;cells.bmp\",120,100\nprint 1\n"
      "btndef \"\"\nspbtn 5,1\nspbtn 6,2\nbtnwait2 %0\nbtnwait2 %1");
  const HeadlessResult result = Play(script, "1000 click 130 110\n2000 click 110 110\n");
  EXPECT_EQ(ButtonResults(result), (std::vector<int>{2, 1})) << result.output;
}

TEST(ButtonWaitTest, TransparentPixelsOfASpriteButtonDoNotCountWithTransbtn) {
  // The top-left pixel's colour is the key: the red cell is see-through, so
  // the image button under it takes the click; its rectangle counts whole.
  const std::string script = Game(
      "lsp 5,\":l/2,0,3;cells.bmp\",100,100\nprint 1\nbtndef \"\"\ntransbtn\nbtn 3,100,100,40,30,0,0\n"
      "spbtn 5,7\nbtnwait %0");
  EXPECT_EQ(Play(script, "1000 click 110 110\n").Variable("%0"), "3");
}

TEST(ButtonWaitTest, BtnwaitEndsTheSetWhileBtnwait2KeepsIt) {
  const HeadlessResult result =
      Play(Game(std::string(kOneSpriteButton) + "btnwait2 %0\nbtnwait %1\nbtnwait %2"),
           "1000 click 110 110\n2000 click 110 110\n3000 click 110 110\n");
  EXPECT_EQ(ButtonResults(result), (std::vector<int>{7, 7, 0})) << result.output;
}

TEST(ButtonWaitTest, DefinitionsOnEmptySpritesAddNoRowsAndSpbtn2ReplacesByNumber) {
  // spbtn on an empty sprite adds nothing, so the cancel takes the image
  // button; a negative cancel does nothing; spbtn2 moves button 7 to sprite 6.
  const std::string script = Game(
      "lsp 5,\":c/2,0,3;cells.bmp\",100,100\nlsp 6,\":c/2,0,3;cells.bmp\",300,300\nprint 1\n"
      "btndef \"\"\nbtn 7,100,100,20,20,0,0\nspbtn 9,4\nbtncancel 1\nbtnwait %0\n"
      "btndef \"\"\nbtn 7,100,100,20,20,0,0\nbtncancel -3\nbtnwait %1\n"
      "btndef \"\"\nspbtn 5,7\nspbtn2 6,7\nbtnwait2 %2\nbtnwait %3");
  const HeadlessResult result = Play(
      script, "1000 click 110 110\n2000 click 110 110\n3000 click 110 110\n4000 click 310 310\n", 8000);
  EXPECT_EQ(ButtonResults(result), (std::vector<int>{0, 7, 0, 7})) << result.output;
}

TEST(ButtonWaitTest, AnExtendedButtonRunsItsSpecOnHover) {
  // Sprite 5 is the button; hovering shows sprite 6 and hides sprite 7.
  const std::string script = Game(
      "lsp 5,\":c/2,0,3;cells.bmp\",100,100\nlsp 6,\":c;green.bmp\",300,100\nvsp 6,0\n"
      "lsp 7,\":c;green.bmp\",300,200\nprint 1\n"
      "btndef \"\"\nexbtn_d \"C6P7\"\nexbtn 5,7,\"P6 c7\"\nbtnwait %0");
  const HeadlessResult hovered = Play(script, "1000 move 110 110\n");
  EXPECT_EQ(hovered.screenshot.RgbAt(120, 115), kBlue) << hovered.output;
  EXPECT_EQ(hovered.screenshot.RgbAt(305, 105), kGreen);
  EXPECT_EQ(hovered.screenshot.RgbAt(305, 205), kBlack);
}

TEST(ButtonWaitTest, LeavingAnExtendedButtonRunsTheDefaultSpec) {
  const std::string script = Game(
      "lsp 5,\":c/2,0,3;cells.bmp\",100,100\nlsp 6,\":c;green.bmp\",300,100\n"
      "lsp 7,\":c;green.bmp\",300,200\nvsp 7,0\nprint 1\n"
      "btndef \"\"\nexbtn_d \"C6P7\"\nexbtn 5,7,\"P6 c7\"\nbtnwait %0");
  // The default spec ran when the wait started and again when the pointer left.
  const HeadlessResult left = Play(script, "1000 move 110 110\n1500 move 400 400\n");
  EXPECT_EQ(left.screenshot.RgbAt(120, 115), kRed) << left.output;
  EXPECT_EQ(left.screenshot.RgbAt(305, 105), kBlack);
  EXPECT_EQ(left.screenshot.RgbAt(305, 205), kGreen);
}

// spstr runs a spec at once; the picture after `print 1` shows what it did.
struct SpecCase {
  const char* spec;
  uint32_t at100;  // sprite 1 at (100, 100)
  uint32_t at200;  // sprite 2 at (200, 100), hidden at first
  uint32_t at300;  // sprite 3 at (300, 100)
};

class ExtendedSpecTest : public ::testing::TestWithParam<SpecCase> {};

TEST_P(ExtendedSpecTest, DrawsWhatTheSpecSays) {
  const SpecCase& c = GetParam();
  const std::string script = Game(
      "lsp 1,\":c/2,0,3;cells.bmp\",100,100\nlsp 2,\":c;green.bmp\",200,100\nvsp 2,0\n"
      "lsp 3,\":c;green.bmp\",300,100\nspstr \"" + std::string(c.spec) + "\"\nprint 1");
  const HeadlessResult result = Play(script, "");
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.screenshot.RgbAt(105, 105), c.at100);
  EXPECT_EQ(result.screenshot.RgbAt(205, 105), c.at200);
  EXPECT_EQ(result.screenshot.RgbAt(305, 105), c.at300);
}

INSTANTIATE_TEST_SUITE_P(Specs, ExtendedSpecTest,
                         ::testing::Values(SpecCase{"", kRed, kBlack, kGreen},
                                           SpecCase{"P1,1", kBlue, kBlack, kGreen},
                                           SpecCase{"p2", kRed, kGreen, kGreen},
                                           SpecCase{"C1-3", kBlack, kBlack, kBlack},
                                           SpecCase{"C3 P2\tP1,1", kBlue, kGreen, kBlack},
                                           SpecCase{"M3,200,100", kRed, kGreen, kBlack},
                                           SpecCase{"C1-99999999 P5000 C9000 M1500,0,0", kBlack, kBlack, kBlack},
                                           SpecCase{"S1,()S250,(x.wav)", kRed, kBlack, kGreen}),
                         [](const auto& info) { return "Spec" + std::to_string(info.index); });

class ButtonCommandErrorsTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ButtonCommandErrorsTest, ReportTheirMessages) {
  const ErrorCase& c = GetParam();
  game_script::ExpectError(game_script::RunScript(Game(c.start)), c.caption, c.message, c.line);
}

constexpr const char* kBadSpec = "エラー";
INSTANTIATE_TEST_SUITE_P(Errors, ButtonCommandErrorsTest, ::testing::ValuesIn(std::vector<ErrorCase>{
      {"spstr \"Q1\"", kBadSpec, "拡張ボタン指定が間違っています：Q1", 4},
      {"spstr \"P1S1(a.wav)\"", kBadSpec, "拡張ボタン指定が間違っています：P1S1(a.wav)", 4},
      {"spstr \"S1,a.wav\"", kBadSpec, "拡張ボタン指定が間違っています：S1,a.wav", 4},
      {"spstr \"S1,(a.wav\"", kBadSpec, "拡張ボタン指定が間違っています：S1,(a.wav", 4},
      {"spstr \"P1234567890123456789\"", "構文エラー", "数字が長すぎます。:123456789012345678", 4},
      {"btnwait $0", "構文エラー", "btnwaitの第一引数は数字変数です。", 4},
      {"btnwait2 1", "構文エラー", "btnwaitの第一引数は数字変数です。", 4},
      {"textbtnwait $0", "構文エラー", "textbtnwaitの第一引数は数字変数です。", 4},
      {"selectbtnwait $0", "構文エラー", "textbtnwaitの第一引数は数字変数です。", 4},
      {"getbtntimer $0", "構文エラー", "getbtntimerの第一引数は数字変数です。", 4},
      {"tbtnwait $0", "構文エラー", "tbtnwaitの第一引数は数字変数です。", 4},
  }), [](const auto& info) { return "Row" + std::to_string(info.index); });

TEST(ButtonOverflowTest, ASetHoldsFiveHundredElevenButtons) {
  const HeadlessResult ok =
      game_script::RunScript(Game("btndef \"\"\nfor %1=1 to 511\nbtn %1,0,0,1,1,0,0\nnext\nmov %2,1"));
  EXPECT_EQ(ok.exitStatus, 0) << ok.output;
  EXPECT_EQ(ok.Variable("%2"), "1");
}

TEST(ButtonOverflowTest, TheFiveHundredTwelfthButtonOverflows) {
  game_script::ExpectError(
      game_script::RunScript(Game("btndef \"\"\nfor %1=1 to 512\nbtn %1,0,0,1,1,0,0\nnext")), "エラー",
      "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？", 6);
}

TEST(ButtonWaitTest, ClosingTheWindowDuringTheWaitEndsTheRun) {
  const HeadlessResult result =
      Play(Game(std::string(kOneSpriteButton) + "btnwait %0\nmov %3,1"), "900 answer yes\n1000 close\n", 60000);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%3"), "0");
}

}  // namespace

namespace {

// A text button "<5はい>" at the top-left of a window at (10, 10) with 20 x 20
// glyphs at a pitch of 24 x 26: the label covers x 10..57, y 10..35.
const char* const kTextButtonPage =
    "setwindow 10,10,20,10,20,20,4,6,0,0,0,#999999,0,0,639,479\nbtndef clear\n<5はい>\n";

// Pixels of the label in the link colour (yellow) and in the hover colour
// (light cyan): red and green high, blue low or high.
std::pair<int, int> LabelColours(const test_support::Bitmap& shot) {
  int link = 0, hover = 0;
  for (int y = 10; y < 36; ++y) {
    for (int x = 10; x < 58; ++x) {
      const uint32_t rgb = shot.RgbAt(x, y);
      const int r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
      if (g > 0xC0 && r > 0xC0 && b < 0x40) ++link;
      if (g > 0xC0 && b > 0xC0 && r < 0xA0) ++hover;
    }
  }
  return {link, hover};
}

TEST(TextButtonWaitTest, TheHoveredLabelTurnsToTheHoverColourAndAClickReturnsItsNumber) {
  // A click beside the label returns 0 and keeps the page for the next wait.
  const HeadlessResult result = Play(Game(std::string(kTextButtonPage) + "textbtnwait %1\ntextbtnwait %0"),
                                     "1000 click 30 60\n2000 move 30 20\n2500 click 30 20\n");
  EXPECT_EQ(ButtonResults(result), (std::vector<int>{0, 5})) << result.output;
  const auto colours = LabelColours(result.screenshot);
  EXPECT_EQ(colours.first, 0);
  EXPECT_GT(colours.second, 0);
}

TEST(TextButtonWaitTest, AnUnhoveredLabelIsInTheLinkColour) {
  const auto colours = LabelColours(Play(Game(std::string(kTextButtonPage) + "textbtnwait %0"), "").screenshot);
  EXPECT_GT(colours.first, 0);
  EXPECT_EQ(colours.second, 0);
}

TEST(TextButtonWaitTest, TextbtnoffLeavesThePageButtonsOut) {
  EXPECT_EQ(Play(Game(std::string(kTextButtonPage) + "textbtnoff\nbtnwait2 %0"), "1000 click 30 20\n")
                .Variable("%0"),
            "0");
}

TEST(TextButtonWaitTest, TbtnwaitForgetsThePageButtons) {
  const HeadlessResult result =
      Play(Game(std::string(kTextButtonPage) + "mov %0,9\ntbtnwait %0\ntextbtnwait %1"), "1000 click 30 20\n");
  EXPECT_EQ(result.Variable("%0"), "0");
  EXPECT_EQ(result.Variable("%1"), "0");
}

// Autoclick and auto mode end a text-button wait after their times from the
// wait's start, with nothing pressed; without them it waits on.
TEST(TextButtonWaitTest, AutoclickAndAutoModeEndItAfterTheirTimes) {
  struct Case {
    const char* setup;
    const char* events;
    int elapsedMs;  // -1: still waiting when the run ends
  };
  const Case cases[] = {
      {"", "", -1},
      {"autoclick 400\n", "", 400},
      {"automode_time 1000\n", "1000 menu 40019\n", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    const HeadlessResult result =
        Play(Game(std::string(kTextButtonPage) + c.setup + "resettimer\ntextbtnwait %0\ngettimer %1\nmov %2,1"),
             c.events, 4000);
    if (c.elapsedMs < 0) {
      EXPECT_EQ(result.Variable("%2"), "0") << result.output;
      continue;
    }
    EXPECT_EQ(result.Variable("%2"), "1") << result.output;
    EXPECT_NEAR(std::stoi(result.Variable("%1")), c.elapsedMs, 100);
  }
}

}  // namespace
