// The script's questions as a player answers them, through ombrel-headless:
// the input dialog with its refusals, the text field over the picture with
// Tab, Enter, Esc and a click, the menu bar's variable editor, the pointer
// commands and the click cursors placed by the script.
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

// A click cursor of two 8 x 8 magenta cells of 100 ms (a cursor is drawn at
// its cell changes).
#define CURSOR ":c/2,100,0;cur.bmp"

using game_script::Game;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

// By ImageMagick: cur.bmp, two magenta cells of 8 x 8; two.bmp, a red and
// a blue cell of 10 x 10.
void MakeCursorImage(const test_support::GameFolder& game) {
  const std::string images = "cd '" + game.Path() + "' && convert -size 16x8 xc:'#ff00ff' -type truecolor BMP3:cur.bmp"
                             " && convert -size 10x10 xc:'#ff0000' xc:'#0000ff' +append -type truecolor BMP3:two.bmp";
  EXPECT_EQ(std::system(images.c_str()), 0);
}

HeadlessResult Play(const std::string& start, const std::string& events, const std::string& extraFile = "") {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(Game(start)));
  if (!extraFile.empty()) game.Write(extraFile, "");
  MakeCursorImage(game);
  HeadlessOptions options;
  options.events = events;
  options.maxMs = 4000;
  return test_support::RunHeadless(game.Path(), options);
}

std::vector<std::string> InputTexts(const HeadlessResult& result) {
  std::vector<std::string> texts;
  for (const auto& wait : result.waits)
    if (wait.kind == "input") texts.push_back(wait.text);
  return texts;
}

// One row: the statements, the events, the variable and the value it ends
// with, the refusal boxes shown ("caption: text"), the texts the field closed with.
struct InputCase {
  const char* name;
  const char* start;
  const char* events;
  const char* variable;
  const char* value;
  std::vector<std::string> boxes;
  std::vector<std::string> closed;
};

class InputResultTest : public ::testing::TestWithParam<InputCase> {};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

TEST_P(InputResultTest, StoresWhatThePlayerEntered) {
  const InputCase& c = GetParam();
  const HeadlessResult result = Play(c.start, c.events);
  EXPECT_NE(result.exitStatus, 1) << result.output;
  EXPECT_EQ(result.Variable(c.variable), c.value);
  std::vector<std::string> boxes;
  for (const auto& box : result.boxes) boxes.push_back(box.caption + ": " + box.text);
  EXPECT_EQ(boxes, c.boxes);
  EXPECT_EQ(InputTexts(result), c.closed);
}

const char* const kTooLong = "文字列入力: 文字列が長すぎます。";
const char* const kNotNumber = "数値入力: 数値を入力してください。";
const char* const kNotFullWidth = "文字列入力: 全て全角文字で入力してください。";
const char* const kField = "mov $1,\"初\"\nmov %2,9\ntextfield $1,10,10,200,40,10,20,0\ngetret %2";

const InputCase kInputCases[] = {
    {"FiveFullWidthOverEightBytes", "inputstr $1,\"名前\",8,0", "1000 text アイウエオ\n1500 text アイウエ", "$1",
     "アイウエ", {kTooLong}, {"アイウエ"}},
    {"JapaneseIsStoredAsShiftJis", "inputstr $1,\"名前\",10,0\nlen %3,$1", "1000 text 名前ab", "%3", "6", {},
     {"名前ab"}},
    {"MaxLengthBelowOneIs255", "inputstr $1,\"名前\",0,0", "1000 text abc", "$1", "abc", {}, {"abc"}},
    {"AnEmptyTextIsRefused", "inputstr $1,\"名前\",8,0", "1000 text\n1500 text a", "$1", "a",
     {"文字列入力: 文字列を入力してください。"}, {"a"}},
    {"FullWidthOnlyRefusesMixed", "inputstr $1,\"名前\",20,1", "1000 text あaい\n1500 text あい", "$1", "あい",
     {kNotFullWidth}, {"あい"}},
    {"NumberNegative", "inputnum %1,\"数\"", "1000 text -12", "%1", "-12", {}, {"-12"}},
    {"NumberEmptyIsZero", "mov %1,5\ninputnum %1,\"数\"", "1000 text", "%1", "0", {}, {""}},
    {"NumberRefusesInnerMinusAndPlus", "inputnum %1,\"数\"", "1000 text 1-2\n1400 text +3\n1800 text 7", "%1", "7",
     {kNotNumber, kNotNumber}, {"7"}},
    {"NumberWrapsIn32Bits", "inputnum %1,\"数\"", "1000 text 4294967297", "%1", "1", {}, {"4294967297"}},
    {"NumberModeIsNotTheMaxLength", "inputstr $1,\"名前\",-1,0", "1000 text abc", "$1", "abc", {}, {"abc"}},
    {"InputEscGivesTheDefault", "input $1,\"名前\",\"既定\",10,0", "1000 answer cancel", "$1", "既定", {}, {"既定"}},
    {"InputstrEscDoesNothing", "inputstr $1,\"名前\",10,0", "1000 answer cancel\n1500 text あ", "$1", "あ", {},
     {"あ"}},
    {"InputEscKeyGivesTheDefault", "input $1,\"名前\",\"既定\",10,0", "1000 key esc", "$1", "既定", {}, {"既定"}},
    {"InputEnterKeyPressesOk", "inputstr $1,\"名前\",10,0", "1000 control 1001 abc\n1200 key enter", "$1", "abc", {},
     {"abc"}},
    {"TheDialogStaysOpenToTheEnd", "inputstr $1,\"名前\",10,0", "1000 answer cancel", "$1", "", {}, {}},
    {"WithSizes", "inputstr $1,\"名前\",10,0,300,80,200,20", "1000 text x", "$1", "x", {}, {"x"}},
    {"FieldEnterStoresAndGetretIsZero", kField, "1000 text 名前", "%2", "0", {}, {"名前"}},
    {"FieldEnterStoresTheText", kField, "1000 text 名前", "$1", "名前", {}, {"名前"}},
    {"FieldTabGivesGetretOne", kField, "1000 key tab", "%2", "1", {}, {"初"}},
    {"FieldEscEmptiesThenEnds", kField, "1000 key esc\n1200 key esc", "$1", "", {}, {""}},
    {"FieldKeepsWaitingAfterOneEsc", kField, "1000 key esc", "$1", "初", {}, {}},
    {"FieldAClickOutsideEnds", kField, "1000 key a\n1200 click 500 400", "$1", "初a", {}, {"初a"}},
    {"FieldFullWidthOnly", "mov $1,\"a\"\ntextfield $1,10,10,200,40,10,20,1", "1000 key enter\n1500 text あ", "$1",
     "あ", {kNotFullWidth}, {"あ"}},
    {"FieldTheWindowClosedStoresNothing", kField, "900 key a\n1000 close", "$1", "初",
     {"終了確認: 終了しますか？"}, {}},
    {"FieldInsideOutRectangle", "textfield $1,200,40,10,10,10,20,0", "1000 text x", "$1", "x", {}, {"x"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, InputResultTest, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sprite of two cells of 100 ms shown once reaches its second cell while
// the field waits.
TEST(InputFieldTest, TheAnimationsRunWhileTheFieldWaits) {
  const HeadlessResult result =
      Play("lsp 1,\":c/2,100,1;two.bmp\",0,300\nprint 1\ntextfield $1,10,10,200,40,10,20,0", "1000 key enter");
  ASSERT_EQ(result.screenshot.width, 640) << result.output;
  EXPECT_EQ(result.screenshot.RgbAt(5, 305), 0x0000FFu);
}

TEST(InputFieldTest, ACharacterWithoutAShiftJisFormIsRefused) {
  const HeadlessResult result = Play("inputstr $1,\"名前\",10,0", "1000 text a😀\n1500 text b");
  EXPECT_EQ(result.Variable("$1"), "b") << result.output;
  ASSERT_EQ(result.boxes.size(), 1u);
  EXPECT_EQ(result.boxes[0].caption, "文字列入力");
  EXPECT_EQ(result.boxes[0].text, "この文字は入力できません。");
}

TEST(InputFieldTest, TheVariableEditorSetsTheNumberedVariable) {
  const HeadlessResult result =
      Play("wait 2500", "1000 menu 40005\n1200 text 7\n1400 text -5", "ombrvaredit.dbg");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%7"), "-5");
  EXPECT_EQ(InputTexts(result), (std::vector<std::string>{"7", "-5"}));
}

TEST(InputFieldTest, TheVariableEditorIgnoresANumberOutOfRange) {
  const HeadlessResult result = Play("wait 2500", "1000 menu 40005\n1200 text 4096\n1400 text 3", "ombrvaredit.dbg");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_TRUE(result.boxes.empty());
  for (const auto& [name, value] : result.variables) EXPECT_NE(value, "3") << name;
}

TEST(InputFieldTest, TheOperandErrors) {
  game_script::ExpectErrors({
      {"inputstr %1,\"a\",8,0", "構文エラー", "inputstrの第一引数は文字変数です。", 4},
      {"input %1,\"a\",\"b\",8,0", "構文エラー", "inputの第一引数は文字変数です。", 4},
      {"inputnum $1,\"a\"", "構文エラー", "inputnumの第一引数は数字変数です。", 4},
      {"textfield %1,0,0,9,9,5,10,0", "エラー", "textfield命令の第一引数は文字列変数です", 4},
      {"setcursor 2,\"" CURSOR "\",0,0", "エラー", "カーソルは０（通常）と１（クリック消去用）です。", 4},
      {"getmousepos $1,%2", "構文エラー", "getmouseposの第一引数は数字変数です。", 4},
      {"getmousepos %1,$2", "構文エラー", "getmouseposの第ニ引数は数字変数です。", 4},
  });
}

TEST(MouseCommandsTest, MoveThenReadGivesTheSamePoint) {
  const HeadlessResult result = Play("movemousecursor 123,-45\ngetmousepos %1,%2", "");
  EXPECT_EQ(result.Variable("%1"), "123") << result.output;
  EXPECT_EQ(result.Variable("%2"), "-45");
}

TEST(MouseCommandsTest, GetmouseposReadsThePlayersPointer) {
  const HeadlessResult result = Play("wait 1000\ngetmousepos %1,%2", "600 move 300 200");
  EXPECT_EQ(result.Variable("%1"), "300") << result.output;
  EXPECT_EQ(result.Variable("%2"), "200");
}

// The page cursor at the pixel abssetcursor names
// (the text ends near the top-left); setcursor puts it after the text.
TEST(MouseCommandsTest, AbssetcursorPlacesThePageCursorAtItsPixel) {
  const HeadlessResult result = Play("abssetcursor 1,\"" CURSOR "\",600,440\nあ\\", "");
  ASSERT_EQ(result.screenshot.width, 640) << result.output;
  EXPECT_EQ(result.screenshot.RgbAt(603, 443), 0xFF00FFu);
  EXPECT_NE(result.screenshot.RgbAt(599, 439), 0xFF00FFu);
}

TEST(MouseCommandsTest, SetcursorPlacesThePageCursorAfterTheText) {
  const HeadlessResult result = Play("setcursor 1,\"" CURSOR "\",0,0\nあ\\", "");
  ASSERT_EQ(result.screenshot.width, 640) << result.output;
  EXPECT_NE(result.screenshot.RgbAt(603, 443), 0xFF00FFu);
  int magenta = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) magenta += result.screenshot.RgbAt(x, y) == 0xFF00FFu;
  EXPECT_EQ(magenta, 64);
}

// The cursor's image name and place are saved with the game: the reset
// forgets them (its default cursors are missing files, so blanks), a load
// brings them back. %300 is global and so outlives both.
HeadlessResult PlayResetThen(const std::string& afterReset) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript("*define\ngame\n*start\nif %300==1 goto *again\n"
                                                   "abssetcursor 1,\"" CURSOR "\",600,440\nあ\n"
                                                   "if %300==1 goto *shown\nsavegame 1\nmov %300,1\nreset\n"
                                                   "*again\n" + afterReset + "\n*shown\n\\\n"));
  MakeCursorImage(game);
  HeadlessOptions options;
  options.maxMs = 4000;
  return test_support::RunHeadless(game.Path(), options);
}

TEST(MouseCommandsTest, ALoadBringsBackTheCursorTheResetForgot) {
  const HeadlessResult loaded = PlayResetThen("loadgame 1");
  ASSERT_EQ(loaded.screenshot.width, 640) << loaded.output;
  EXPECT_EQ(loaded.screenshot.RgbAt(603, 443), 0xFF00FFu);
  const HeadlessResult reset = PlayResetThen("");
  ASSERT_EQ(reset.screenshot.width, 640) << reset.output;
  int magenta = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) magenta += reset.screenshot.RgbAt(x, y) == 0xFF00FFu;
  EXPECT_EQ(magenta, 0);
}

// The reset loads the default click cursors itself, before any wait: the
// file log holds both from the first statement on.
TEST(MouseCommandsTest, TheResetLoadsTheDefaultCursors) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(Game("if fchk \"cursor0.bmp\" mov %1,1\n"
                                                        "if fchk \"cursor1.bmp\" mov %2,1",
                                                        "", "filelog\n")));
  HeadlessOptions options;
  options.screenshot = false;
  const HeadlessResult result = test_support::RunHeadless(game.Path(), options);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%1"), "1");
  EXPECT_EQ(result.Variable("%2"), "1");
}

// A load loads the default cursors itself too: the first wait after it,
// begun at about 885 ms, shows its cursor at once rather than a cell
// period (160 ms) later. The cursors: three cells of 8 x 8 magenta, the
// top-left pixel white (the transparent colour).
TEST(MouseCommandsTest, TheFirstWaitAfterALoadShowsTheDefaultCursorAtOnce) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript("*define\ngame\n*start\nif %300==1 goto *again\nあ\n"
                                                   "if %300==1 goto *shown\nsavegame 1\nmov %300,1\nreset\n"
                                                   "*again\nloadgame 1\n*shown\nwait 300\nい@\nend\n"));
  const std::string images = "cd '" + game.Path() + "' && convert -size 24x8 xc:'#ff00ff' -fill white -draw "
                             "'point 0,0' -type truecolor BMP3:cursor0.bmp && cp cursor0.bmp cursor1.bmp";
  ASSERT_EQ(std::system(images.c_str()), 0);
  HeadlessOptions options;
  options.maxMs = 950;
  const HeadlessResult result = test_support::RunHeadless(game.Path(), options);
  ASSERT_EQ(result.waits.size(), 2u) << result.output;  // the timed wait, then the click wait
  ASSERT_EQ(result.waits[1].kind, "click");
  int magenta = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) magenta += result.screenshot.RgbAt(x, y) == 0xFF00FFu;
  EXPECT_EQ(magenta, 64);
}

}  // namespace
