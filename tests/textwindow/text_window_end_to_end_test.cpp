// The message window as a player sees it, through ombrel-headless: text in
// its cells, kinsoku, vertical writing, ruby, bold and shadow, page waits and
// the transcript of each stop, inline controls, and every error of the text
// window's commands.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

using game_script::ErrorCase;
using game_script::ExpectErrors;
using game_script::Game;
using game_script::RunScript;
using test_support::Bitmap;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

// A window over the whole 640 x 480 screen, shaded black over the black
// background: 20 x 20 glyphs at a pitch of 24 x 26 from (10, 10), shown at once.
std::string Window(int columns, int rows, int bold = 0, int shadow = 0, const char* colour = "#999999") {
  return "setwindow 10,10," + std::to_string(columns) + "," + std::to_string(rows) + ",20,20,4,6,0," +
         std::to_string(bold) + "," + std::to_string(shadow) + "," + colour + ",0,0,639,479\n";
}

// Plays *start and keeps the picture at exit.
HeadlessResult Show(const std::string& start, HeadlessOptions options = {}) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(Game(start)));
  if (options.maxMs < 0) options.maxMs = 10000;
  HeadlessResult result = test_support::RunHeadless(game.Path(), options);
  EXPECT_EQ(result.screenshot.width, 640) << result.output;
  return result;
}

// Pixels of the rectangle brighter (or, with `dark`, darker) than the threshold.
int CountPixels(const Bitmap& picture, int left, int top, int width, int height, bool dark = false) {
  int count = 0;
  if (picture.width < left + width || picture.height < top + height) return -1;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const uint32_t rgb = picture.RgbAt(x, y);
      const int green = (rgb >> 8) & 0xFF;
      if (dark ? green < 0x70 : green > 0x40) ++count;
    }
  }
  return count;
}

// The 20 x 20 cell of column c, line l in the grid of Window().
int InkInCell(const Bitmap& picture, int column, int line) {
  return CountPixels(picture, 10 + 24 * column, 10 + 26 * line, 20, 20);
}

TEST(TextWindowTest, FullWidthCharactersFillTheirCellsAndNothingBetween) {
  auto result = Show(Window(5, 3) + "あいうえ");
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  const Bitmap& shot = result.screenshot;
  for (int column = 0; column < 4; ++column) EXPECT_GT(InkInCell(shot, column, 0), 0) << column;
  EXPECT_EQ(InkInCell(shot, 4, 0), 0);
  EXPECT_EQ(InkInCell(shot, 0, 1), 0);
  for (int column = 0; column < 4; ++column)  // the spacing between cells
    EXPECT_EQ(CountPixels(shot, 10 + 24 * column + 20, 10, 4, 20), 0) << column;
}

TEST(TextWindowTest, AClosingMarkNeverStartsALineWhileKinsokuIsOn) {
  const Bitmap on = Show(Window(4, 3) + "あいうえ。").screenshot;
  EXPECT_EQ(InkInCell(on, 3, 0), 0);  // え went to the next line with 。
  EXPECT_GT(InkInCell(on, 0, 1), 0);
  EXPECT_GT(InkInCell(on, 1, 1), 0);
  const Bitmap off = Show(Window(4, 3) + "kinsoku off\nあいうえ。").screenshot;
  EXPECT_GT(InkInCell(off, 3, 0), 0);
  EXPECT_GT(InkInCell(off, 0, 1), 0);
  EXPECT_EQ(InkInCell(off, 1, 1), 0);
}

TEST(TextWindowTest, VerticalTextRunsDownTheRightmostColumnFirst) {
  const Bitmap shot = Show(Window(5, 3) + "tateyoko 1\nあい").screenshot;
  EXPECT_GT(InkInCell(shot, 4, 0), 0);  // x = 10 + 24 x 4, the first column on the right
  EXPECT_GT(CountPixels(shot, 10 + 24 * 4, 10 + 26, 20, 20), 0);  // the second character below it
  EXPECT_EQ(InkInCell(shot, 0, 0), 0);
  EXPECT_EQ(InkInCell(shot, 1, 0), 0);
}

TEST(TextWindowTest, RubyStandsAboveItsBaseAndStaysOutOfTheTranscript) {
  // Ruby room: lines move down by pitch - height = 14; 10 x 10 readings sit above.
  const std::string window = "setwindow 10,10,10,3,20,20,4,14,0,0,0,#999999,0,0,639,479\nrubyon\n";
  HeadlessOptions options;
  options.events = "1000 click\n";
  auto with = Show(window + "(漢字/かんじ)@", options);
  ASSERT_EQ(with.exitStatus, 0) << with.output;
  ASSERT_EQ(with.waits.size(), 1u);
  EXPECT_EQ(with.waits[0].kind, "click");
  EXPECT_EQ(with.waits[0].text, "漢字");
  auto without = Show(window + "漢字@", options);
  const int readingTop = 10 + 14 - 10;
  EXPECT_GT(CountPixels(with.screenshot, 10, readingTop, 48, 10), 0);
  EXPECT_EQ(CountPixels(without.screenshot, 10, readingTop, 48, 10), 0);
  EXPECT_GT(CountPixels(with.screenshot, 10, 24, 44, 20), 0);  // the base itself
}

TEST(TextWindowTest, BoldWidensTheInkAndTheShadowDarkensBesideIt) {
  const int plain = InkInCell(Show(Window(5, 3, 0) + "あ").screenshot, 0, 0);
  const int bold = InkInCell(Show(Window(5, 3, 1) + "あ").screenshot, 0, 0);
  EXPECT_GT(bold, plain);
  // Over grey, through a white (transparent) window: the shadow is darker than the grey.
  const std::string grey = "bg #808080,1\n";
  const Bitmap shadowed = Show(grey + Window(5, 3, 0, 1, "#ffffff") + "あ").screenshot;
  const Bitmap flat = Show(grey + Window(5, 3, 0, 0, "#ffffff") + "あ").screenshot;
  EXPECT_GT(CountPixels(shadowed, 10, 10, 22, 20, true), 0);
  EXPECT_EQ(CountPixels(flat, 10, 10, 22, 20, true), 0);
}

TEST(TextWindowTest, WaitsStopForTheClickAndTheTranscriptListsEachPage) {
  const std::string script = Window(8, 3) + "textspeed 20\nあいう@えお\nかき\\\nくけ\\";
  HeadlessOptions options;
  options.events = "2000 click\n4000 click\n6000 click\n";
  auto result = Show(script, options);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  ASSERT_EQ(result.waits.size(), 3u);
  EXPECT_EQ(result.waits[0].kind, "click");
  EXPECT_EQ(result.waits[0].text, "あいう");
  EXPECT_EQ(result.waits[1].kind, "page");
  EXPECT_EQ(result.waits[1].text, "あいうえお\nかき");
  EXPECT_EQ(result.waits[2].text, "くけ");  // the page was cleared
  // Without the second click the engine stays at the first page's end.
  options.events = "2000 click\n";
  options.maxMs = 8000;
  auto waiting = Show(script, options);
  EXPECT_EQ(waiting.exitStatus, 3);
  EXPECT_EQ(waiting.waits.size(), 2u);
}

TEST(TextWindowTest, BracesAssignAndTextButtonsKeepTheirLabels) {
  auto result = RunScript(Game(Window(20, 3) +
                               "{%10,5,$3,はい}<はい><7ab><cd>\n"
                               "gettextbtnstr $1,1\ngettextbtnstr $2,7\ngettextbtnstr $4,8\n"
                               "getcursorpos %20,%21"));
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%10"), "5");
  EXPECT_EQ(result.Variable("$3"), "はい");
  EXPECT_EQ(result.Variable("$1"), "はい");
  EXPECT_EQ(result.Variable("$2"), "ab");  // "<7ab><cd>": both buttons carry 7
  EXPECT_EQ(result.Variable("$4"), "");
  EXPECT_EQ(result.Variable("%20"), "10");  // the line ended: column 0 of line 1
  EXPECT_EQ(result.Variable("%21"), "36");
}

TEST(TextWindowTest, TheTextSubroutineResumesAfterTheClickStringWhereTheScriptWas) {
  // The line's rest after 。 is "$1" in the script but "かき" on the screen.
  auto result = RunScript(Game("mov $1,\"かき\"\n" + Window(20, 3) + "かき。$1\ngetcursorpos %20,%21",
                               "*tg\ninc %5\ntexec\nreturn\n", "clickstr \"。\",0\ntextgosub *tg\n"));
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%5"), "1");
  EXPECT_EQ(result.Variable("%21"), "36");  // one line: かき。かき, then its line end
}

TEST(TextWindowTest, EveryErrorOfTheTextWindowIsReported) {
  ExpectErrors({
      {"setwindow 0,0,-1,3,20,20,0,0,0,0,0,#000000,0,0,639,479", "エラー",
       "setwindowの縦横文字数指定が間違っています。", 4},
      {"setcolor 256,#ffffff", "エラー", "setcolorの番号は0-255です", 4},
      {"linkcolor 1,#ffffff", "エラー", "linkcolor命令の第一引数はリンク部分の#カラー指定です。", 4},
      {"linkcolor #ffffff,1", "エラー", "linkcolor命令の第ニ引数はアクティブ時の#カラー指定です。", 4},
      {"gettextbtnstr %1,1", "構文エラー", "gettextbtnstrの第１引数は文字変数です。", 4},
      {"getcursorpos %1,$2", "構文エラー", "getcurposの第１，２引数は数字変数です。", 4},
      {"getnextline $1,%2", "構文エラー", "getnextlineの第１，２引数は数字変数です。", 4},
      {"kinsoku maybe", "エラー", "kinsoku命令にはonかoffを指定してください。", 4},
      {"ispage $1", "構文エラー", "ispageの引数は数字変数です。", 4},
      {"textmode 0\nあ", "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。", 5},
      {"locate 30,0\nあ", "エラー！", "文字がウィンドウからはみ出ました", 5},
      {"あ/い", "エラー", "表示文中の、/の次は改行文字でなければなりません。", 4},
      {"{%5000,1}", "エラー", "表示文中の{}の指定が間違っています。", 4},
      {"{%1,2", "エラー", "表示文中の{}の指定が間違っています。", 4},
      {"setwindow 10,10,5,2,20,20,4,6,0,0,0,#999999,0,0,639,479\nあ\nい\nう", "エラー",
       "文字が枠をはみ出してしまいました。", 6},
  });
}

TEST(TextWindowTest, HugeWindowNumbersEndInTheWindowError) {
  ExpectErrors({
      // Counts and sizes whose products leave 32 bits (in 32 bits the line's
      // end would be x = 18, wrapping after every character): the line runs
      // on to the window's edge.
      {"setwindow 10,10,178956972,3,20,20,4,6,0,0,0,#999999,0,0,639,479\n"
       "ああああああああああああああああああああああああああああああ",
       "エラー！", "文字がウィンドウからはみ出ました", 5},
      {"setwindow 10,10,5,3,2000000000,20,2000000000,6,0,0,0,#999999,0,0,639,479\nあ", "エラー！",
       "文字がウィンドウからはみ出ました", 5},
  });
}

}  // namespace
