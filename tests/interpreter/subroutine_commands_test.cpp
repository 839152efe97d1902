// gosub/return, user commands with getparam, the text hook with gettag, and
// the stack errors, run as scripts.
#include <map>

#include <gtest/gtest.h>

#include "interpreter/subroutine_commands.h"
#include "tests/support/game_script.h"
#include "tests/interpreter/interpreter_host.h"

namespace {

using game_script::ExpectError;
using game_script::Game;
using game_script::RunScript;

// The defsub lines make these labels callable by name as commands; the last four are used only by
// the error cases.
constexpr const char* kDefine = "defsub setall\ndefsub noop\ndefsub label_of\ndefsub bad_ref\ndefsub bad_sref\n";
// *away returns to another label, and *drop discards its return point before ending. *setall reads
// a number, a string and two references (i%, s%), then writes through them. *for_param calls
// getparam inside a for loop that no defsub call led to.
constexpr const char* kRoutines =
    "*sub\nmov %1,5:return\n"
    "*outer\ngosub *sub:for %3=1 to 2:gosub *sub:next:add %1,1:return\n"
    "*away\nreturn *landed\n*landed\nmov %4,1:end\n"
    "*drop\nnoreturn:mov %5,1:end\n"
    "*setall\ngetparam %10,$10,i%11,s%12:mov %%11,%10*2:mov $%12,$10+\"!\":return\n"
    "*noop\nreturn\n"
    "*label_of\ngetparam $10:return\n"
    "*bad_ref\ngetparam i%10:return\n"
    "*bad_sref\ngetparam s%10:return\n"
    "*for_param\nfor %3=1 to 2:getparam %10\n";

// return resumes right after the gosub, even from a nested call inside a for loop. return *landed
// jumps elsewhere, so mov %2 never runs. In setall, 3+4 is stored as 7; i%11 receives the number
// 20 and s%12 the number 21, so %%11 writes %20=14 and $%12 writes $21="xy!". A label argument is
// stored lowercased with its '*'.
TEST(SubroutineCommandsTest, CallsReturnWhereTheyWereMade) {
  struct Case {
    const char* start;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"gosub *sub:mov %2,%1", {{"%1", "5"}, {"%2", "5"}}},
      {"gosub *outer:mov %2,%1", {{"%1", "6"}, {"%2", "6"}, {"%3", "3"}}},
      {"gosub *away:mov %2,1", {{"%2", "0"}, {"%4", "1"}}},
      {"gosub *drop", {{"%5", "1"}}},
      {"setall 3+4, \"x\"+\"y\", %20, $21:mov %30,1",
       {{"%10", "7"}, {"$10", "xy"}, {"%11", "20"}, {"%12", "21"}, {"%20", "14"}, {"$21", "xy!"}, {"%30", "1"}}},
      {"label_of *Target", {{"$10", "*target"}}},
      // A routine that reads no arguments returns to them: they run as a statement.
      {"noop mov %30,1", {{"%30", "1"}}},
  };
  // Each case runs with the shared routines and defsub list, and must end with status 0 and no
  // message box before its variables are checked.
  for (const Case& c : cases) {
    auto result = RunScript(Game(c.start, kRoutines, kDefine));
    EXPECT_EQ(result.exitStatus, 0) << c.start << result.output;
    EXPECT_TRUE(result.boxes.empty()) << c.start;
    for (const auto& [name, value] : c.expected) EXPECT_EQ(result.Variable(name), value) << c.start << " " << name;
  }
}

// The hook runs before each of the three text lines and counts them in %8, so gettag writes to
// $1..$3, %11..%13 and $21..$23. "[名前/3]" yields the name and 3, "[x]" yields x and 0, and %9 ends
// at 3.
TEST(SubroutineCommandsTest, TheTextHookReadsTheTagWithGettag) {
  auto result = RunScript(Game("[名前/3]こんにちは\n[x]はい\nほか\nmov %9,%8",
                               "*hook\ninc %8:gettag $%8,%[%8+10],$[%8+20]:return\n", "pretextgosub *hook\n"));
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("$1"), "名前");
  EXPECT_EQ(result.Variable("%11"), "3");
  EXPECT_EQ(result.Variable("$21"), "");
  EXPECT_EQ(result.Variable("$2"), "x");  // the tag closes before the number
  EXPECT_EQ(result.Variable("%12"), "0");
  EXPECT_EQ(result.Variable("$3"), "");  // a line with no tag
  EXPECT_EQ(result.Variable("%9"), "3");
}

// Each entry gives a script, its caption and message, and a number passed to ExpectErrors. The
// routines get an extra *badparam whose getparam has a form that is not accepted.
TEST(SubroutineCommandsTest, MismatchedCallsAreErrors) {
  game_script::ExpectErrors({
      {"return", "スタックエラー", "returnとgosub文が正しく対応していません。", 9},
      {"noreturn", "スタックエラー", "noreturnとgosub文が正しく対応していません。", 9},
      {"for %0=1 to 2:noreturn", "スタックエラー", "noreturnとgosub文が正しく対応していません。", 9},
      {"for %0=1 to 2:return *sub", "スタックエラー",
       "おそらくfor文中からreturnしています。for文中からreturnでループの外に出ないようにしてください。", 9},
      {"getparam %1", "スタックエラー", "getparamとdefsub命令の呼び出しが正しく対応していません。", 9},
      {"gosub *for_param", "スタックエラー", "getparamとdefsub命令の呼び出しが正しく対応していません。", 32},
      {"gettag $1", "スタックエラー", "gettagとpretextgosubの呼び出しが正しく対応していません。", 9},
      {"*again\ngosub *again", "スタックエラー", "gosub文のせいでスタックが溢れました。", 10},
      {"bad_ref 5", "エラー", "数字変数があるべきところで数字変数がありません", 9},
      {"bad_sref %1", "エラー", "文字変数があるべきところで数字変数がありません", 9},
      {"setall 1", "構文エラー", "コンマが必要なところにコンマが有りません。", 9},
      {"gosub *badparam", "エラー", "getparam指定が間違っています。", 34},
  }, std::string(kRoutines) + "*badparam\ngetparam x%1\n", kDefine);
  // A defsub name that starts with '_' is rejected before the game runs.
  ExpectError(RunScript(Game("", "", "defsub _mine\n")), "エラー", "defsubサブルーチンの一文字目に_は使えません。", 2);
}

// A subroutine entered from a click wait resumes that wait when it returns.
TEST(SubroutineCommandsTest, ReturnResumesTheInterruptedClickWait) {
  // One case: the returned-from-gosub flag, the click cursor kind, and the items expected to be
  // displayed when the wait resumes.
  struct Case {
    int32_t returned, kind;
    std::vector<std::string> displayed;
  } cases[] = {{1, 0, {"@"}}, {1, 1, {"\\"}}, {1, 2, {}}, {0, 0, {}}};
  for (const Case& c : cases) {
    interpreter_test::InterpreterHost host;
    // textgosub and gosub share the script: *s returns at once, and *t is the text hook label.
    ASSERT_TRUE(host.SetScript("*define\ntextgosub *t:gosub *s:mov %1,1:game\n*s\nreturn\n*t\n"));
    int32_t returned = c.returned, kind = c.kind;
    // The host puts the seam cells back when it goes.
    interpreterSeams.returnedFromGosub = &returned;
    interpreterSeams.clickCursorKind = &kind;
    // After the return %1 is 1 and the flag is cleared. A set flag shows "@" for kind 0, "\" for
    // kind 1 and nothing for kind 2. A clear flag shows nothing. textgosub keeps its label without
    // '*' and stays on.
    EXPECT_TRUE(host.Run(1));
    EXPECT_EQ(variables.numVars[1], 1);
    EXPECT_EQ(returned, 0);
    EXPECT_EQ(host.record().displayed, c.displayed) << c.returned << c.kind;
    EXPECT_EQ(loopState.hooks.textGosubLabel.c_str(), std::string("t"));
    EXPECT_EQ(loopState.hooks.textGosubOn, 1);
  }
}

}  // namespace
