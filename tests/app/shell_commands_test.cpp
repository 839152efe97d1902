// The shell's script commands as a player's run shows them: queries stored in
// variables, the three message boxes and their answers, the screen mode of
// the first line, and each command's operand errors byte for byte.
#include <gtest/gtest.h>

#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;
using test_support::RunHeadless;
using test_support::ShiftJisScript;

// Each call writes the script, converted to Shift JIS, as 0.txt in a fresh game folder and runs it
// headless, so no state carries from one test to the next.
HeadlessResult Play(const std::string& script, HeadlessOptions options = {}) {
  GameFolder game;
  game.Write("0.txt", ShiftJisScript(script));
  return RunHeadless(game.Path(), options);
}

TEST(ShellCommandsTest, QueriesStoreTheEngineAndWindowState) {
  HeadlessOptions options;
  // The clock is pinned so the date and time queries have fixed answers: 2026-12-13 10:20:30 must
  // give 26, 12, 13 and 10, 20, 30, with the year kept as its last two digits.
  options.extraArguments = {"--local-time", "2026-12-13T10:20:30"};
  auto result = Play(
      "*define\ngame\n*start\ngetversion %1\ngetwindowsize %2,%3\nisfull %4\ndate %5,%6,%7\n"
      "time %8,%9,%10\nend\n",
      options);
  EXPECT_EQ(result.exitStatus, 0);
  // With no mode line the window is 640 by 480 and not full screen, and getversion must report
  // 283.
  const std::pair<const char*, const char*> expected[] = {
      {"%1", "283"}, {"%2", "640"}, {"%3", "480"}, {"%4", "0"}, {"%5", "26"}, {"%6", "12"},
      {"%7", "13"},  {"%8", "10"},  {"%9", "20"},  {"%10", "30"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(result.Variable(name), value) << name;
}

TEST(ShellCommandsTest, FirstLineModeSetsTheScreenSize) {
  // The mode comment has to be the script's first line; 800 selects 800 by 600, which both the
  // window-size query and the screenshot must show.
  auto result = Play(";mode800\n*define\ngame\n*start\ngetwindowsize %2,%3\nend\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.Variable("%2"), "800");
  EXPECT_EQ(result.Variable("%3"), "600");
  EXPECT_EQ(result.screenshot.width, 800);
  EXPECT_EQ(result.screenshot.height, 600);
}

TEST(ShellCommandsTest, MessageBoxesShowTheirTextsAndStoreTheAnswer) {
  HeadlessOptions options;
  // The answers are used in order, one per box: ok for mesbox, then no, cancel, yes and ok. No and
  // cancel must store 0, while yes and ok store 1.
  options.events = "0 answer ok\n0 answer no\n0 answer cancel\n0 answer yes\n0 answer ok\n";
  auto result = Play(
      "*define\ngame\n*start\nmesbox \"こんにちは\",\"挨拶\"\nyesnobox %1,\"はい？\",\"問1\"\n"
      "okcancelbox %2,\"OK？\",\"問2\"\nyesnobox %3,\"はい？\",\"問3\"\nokcancelbox %4,\"OK？\",\"問4\"\nend\n",
      options);
  EXPECT_EQ(result.exitStatus, 0);
  ASSERT_EQ(result.boxes.size(), 5u);
  EXPECT_EQ(result.boxes[0].text, "こんにちは");
  EXPECT_EQ(result.boxes[0].caption, "挨拶");
  EXPECT_EQ(result.boxes[0].buttons, "ok");
  EXPECT_EQ(result.boxes[1].buttons, "yesno");
  EXPECT_EQ(result.boxes[2].buttons, "okcancel");
  EXPECT_EQ(result.Variable("%1"), "0");
  EXPECT_EQ(result.Variable("%2"), "0");
  EXPECT_EQ(result.Variable("%3"), "1");
  EXPECT_EQ(result.Variable("%4"), "1");
}

TEST(ShellCommandsTest, OperandErrorsAreReportedWithTheirTexts) {
  struct Case {
    const char* statement;
    const char* caption;
    const char* message;
  } cases[] = {
      {"isfull 1", "構文エラー", "isfullの引数は数字変数です。"},
      {"getversion 5", "構文エラー", "getversionの第一引数は数字変数です。"},
      {"yesnobox 1,\"a\",\"b\"", "構文エラー", "yesnoboxの引数は数字変数です。"},
      {"okcancelbox 1,\"a\",\"b\"", "構文エラー", "okcancelboxの引数は数字変数です。"},
      {"date 1,%2,%3", "構文エラー", "dateの第一引数は数字変数です。"},
      {"date %1,2,%3", "構文エラー", "dateの第ニ引数は数字変数です。"},
      {"time %1,2,%3", "構文エラー", "timeの第ニ引数は数字変数です。"},
      {"mousecursor open", "エラー", "mousecursorのパラメータは、offかファイル名です。"},
      {"mousecursor \"none.cur\"", "エラー", "カーソルファイルが見つかりません。"},
      {"game", "構文エラー", "不正な命令\"game\"です。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    // Game wraps each statement in a whole game, which is then run; the caption and message must
    // match the engine's bytes exactly. Even "game" is reported as an invalid command in the place
    // where Game puts the statement.
    game_script::ExpectError(game_script::RunScript(game_script::Game(c.statement)), c.caption, c.message, 4);
  }
}

TEST(ShellCommandsTest, EndNeedsNoConfirmationAndMouseCursorOffIsAccepted) {
  // The define block also takes versionstr, settextspeed and delbgmvol without a box, and end must
  // quit with status 0 without asking, so no box may appear at all.
  auto result = Play("*define\nversionstr \"版\",\"作者\"\nsettextspeed 1,99\ndelbgmvol\ngame\n*start\n"
                     "mousecursor off\nend\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.boxes.empty());
}

}  // namespace
