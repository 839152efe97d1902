// The gamepad, the input queries and the debug window as a headless run
// shows them: the scripted pad in variables, the operand errors, the trace
// in debuglog.txt and step execution's boxes.
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using game_script::Game;
using game_script::RunScript;
using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

// Writes the script as Shift JIS into 0.txt, then runs the game headless with the scripted events;
// the screenshot is skipped and maxMs is set to 20000 ms.
HeadlessResult Play(GameFolder& game, const std::string& script, const std::string& events = "") {
  game.Write("0.txt", test_support::ShiftJisScript(script));
  HeadlessOptions options;
  options.events = events;
  options.screenshot = false;
  options.maxMs = 20000;
  return test_support::RunHeadless(game.Path(), options);
}

// Ten numeric variables. The tests below read the first two as the stick's axes and the other
// eight as buttons one to eight, each 128 when down and 0 when up.
constexpr const char* kReadPad = "getjoypad %1,%2,%3,%4,%5,%6,%7,%8,%9,%10";

TEST(InputCommandsTest, GetJoypadReadsTheScriptedPad) {
  GameFolder game;
  // The first read runs before the pad event at 1500 ms, so it overwrites the 7 in %1 with 0. The
  // click at 2000 ms ends the wait, and the second read sees mask 133 with axes -100 and 40.
  HeadlessResult result = Play(game, Game(std::string("mov %1,7\n") + kReadPad + "\n待つ@\n" +
                                          "getjoypad %11,%12,%13,%14,%15,%16,%17,%18,%19,%20"),
                               "1500 pad 133 -100 40\n2000 click\n");
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%1"), "0") << "no pad yet: every variable is set to 0";
  EXPECT_EQ(result.Variable("%11"), "-100");
  EXPECT_EQ(result.Variable("%12"), "40");
  // Buttons 1, 3 and 8 of the mask 133 are down.
  const std::pair<const char*, const char*> buttons[] = {{"%13", "128"}, {"%14", "0"}, {"%15", "128"}, {"%16", "0"},
                                                         {"%17", "0"},   {"%18", "0"}, {"%19", "0"},   {"%20", "128"}};
  // 133 is 128 + 4 + 1, which is bits 0, 2 and 7, so only %13, %15 and %20 read 128.
  for (const auto& [variable, value] : buttons) EXPECT_EQ(result.Variable(variable), value) << variable;
}

TEST(InputCommandsTest, APadButtonAdvancesAGameThatWaitsForIt) {
  GameFolder game;
  HeadlessResult result =
      // menu_click_def lets about 300 ms pass (it pumps the window 100 times).
      Play(game, Game("*w\ninc %30\ngetjoypad %1,%2,%3,%4,%5,%6,%7,%8,%9,%10\nmenu_click_def\n"
                      "if %4 != 128 goto *w"),
           "1000 pad 1 0 0\n3000 pad 2 0 0\n");
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  // The pad event at 1000 ms presses only button 1, which leaves %4 at 0. The one at 3000 ms
  // presses button 2 and ends the loop, so the count is roughly 3000 ms of 300 ms passes, with
  // room for start-up.
  const int loops = std::stoi(result.Variable("%30"));
  EXPECT_GE(loops, 7);
  EXPECT_LE(loops, 11) << "the loop ended when the second button went down";
}

// One expected error: the script, the box caption and message, and the script line the error
// names, counted from 1 at *define.
struct ErrorRow {
  const char* script;
  const char* caption;
  const char* message;
  int line;
};

class InputCommandErrors : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(InputCommandErrors, AreReportedWithTheirTexts) {
  const ErrorRow& row = GetParam();
  game_script::ExpectError(RunScript(row.script), row.caption, row.message, row.line);
}

INSTANTIATE_TEST_SUITE_P(
    Operands, InputCommandErrors,
    ::testing::Values(
        ErrorRow{"*define\ngame\n*start\ngetjoypad 1,%2,%3,%4,%5,%6,%7,%8,%9,%10\n", "構文エラー",
                 "getjoypadの第一引数は数字変数です。", 4},
        ErrorRow{"*define\ngame\n*start\ngetjoypad %1,2,%3,%4,%5,%6,%7,%8,%9,%10\n", "構文エラー",
                 "getjoypadの第ニ引数は数字変数です。", 4},
        ErrorRow{"*define\ngame\n*start\ngetjoypad %1,%2,%3,%4,%5,%6,%7,%8,%9,10\n", "構文エラー",
                 "getjoypadの第十引数は数字変数です。", 4},
        ErrorRow{"*define\ngame\n*start\nisdown 1\n", "構文エラー", "isdownの引数は数字変数です。", 4},
        ErrorRow{"*define\nchkdbg 1\ngame\n*start\nend\n", "構文エラー", "chkdbgの第一引数は数字変数です。", 2},
        ErrorRow{"*define\ngame\n*start\ntestfunc\n", "0 0", "0 0", 4}));

// Each pass uses a fresh folder, so the marker file exists only in the second pass; isdown with no
// input sets %2 to 0.
TEST(InputCommandsTest, ChkdbgSeesTheDeveloperMarker) {
  for (bool marker : {false, true}) {
    GameFolder game;
    if (marker) game.Write("ombrdebug.dbg", "");
    HeadlessResult result = Play(game, "*define\nchkdbg %300\ngame\n*start\nisdown %2\nend\n");
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(result.Variable("%300"), marker ? "1" : "0");
    EXPECT_EQ(result.Variable("%2"), "0");
  }
}

TEST(InputCommandsTest, DebuglogKeepsTheTraceAndTheAccessLines) {
  GameFolder game;
  HeadlessResult result = Play(game, "*define\ncreatedebugwindow\ncreatedebugwindow\ngame\n*start\ndebuglog 1\n"
                                     "mov %3,%5\ndebuglog 0\nmov %4,1\nend\n");
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  const std::string log = game.Read("debuglog.txt");
  EXPECT_EQ(log,
            test_support::Sjis("0.txt line:7 命令:mov\r\n> mov %3,%5\n\r\n"
                               "数字変数%5へアクセス：値0\r\n"
                               "0.txt line:8 命令:debuglog\r\n> debuglog 0\n\r\n"));
}

// The scripted control 1009 set to 1 turns step execution on while the click wait holds; the
// statements after it must then bring at least two boxes.
TEST(InputCommandsTest, StepExecutionWaitsForABoxAfterEachStatement) {
  GameFolder game;
  HeadlessResult result = Play(game, "*define\ncreatedebugwindow\ngame\n*start\n待つ@\nmov %1,1\nmov %2,2\nend\n",
                               "1000 control 1009 1\n1500 click\n");
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  ASSERT_GE(result.boxes.size(), 2u);
  for (const auto& box : result.boxes) {
    EXPECT_EQ(box.caption, "ステップ実行");
    EXPECT_EQ(box.text, "ステップ実行中");
  }
}

}  // namespace
