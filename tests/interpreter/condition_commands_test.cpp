// if and notif run as scripts: every operator on numbers and strings, '&'
// and '&&' chains, lchk/fchk, and the errors of bad conditions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

using game_script::ExpectError;
using game_script::Game;
using game_script::RunScript;

struct ConditionCase {
  const char* condition;
  // The two flags differ for a chain: notif runs only when no part holds, so a chain with one true
  // part runs neither.
  bool ifRuns;     // if: every condition holds
  bool notifRuns;  // notif: no condition holds
};

// "b" beats "abc" on its first byte, and the first byte of "あ" lies above every ASCII byte,
// including 'z'.
const ConditionCase kConditions[] = {
    {"%0==1", true, false},         {"%0=1", true, false},          {"%0!=1", false, true},
    {"%0<>2", true, false},         {"%0>=1", true, false},         {"%0<=0", false, true},
    {"%0>0", true, false},          {"%0<1", false, true},          {"-1<0", true, false},
    {"%1 * 2 == 4", true, false},   {"%0==1 && %1==2", true, false}, {"%0==1 & %1==3", false, false},
    {"%0==2 && %1==2", false, false}, {"%0==2 && %1==3", false, true}, {"%0==1&&%1==2&&%1>1", true, false},
    {"$0==\"abc\"", true, false},   {"\"abc\"<\"abd\"", true, false}, {"\"b\">\"abc\"", true, false},
    {"$0!=\"abc\"", false, true},   {"\"あ\">\"z\"", true, false},   {"$0+\"d\"==\"abcd\"", true, false},
    {"$0<=\"abc\" && $0>=\"abc\"", true, false},
    {"lchk *start", true, false},   {"lchk *elsewhere", false, true}, {"fchk \"none.bmp\"", false, true},
};

TEST(ConditionCommandsTest, ConditionsDecideWhetherTheRestOfTheLineRuns) {
  // Every case below relies on these three values.
  std::string start = "mov %0,1:mov %1,2:mov $0,\"abc\"\n";
  int n = 0;
  for (const ConditionCase& c : kConditions) {
    // Each case gets its own variables, %100+n for if and %200+n for notif; one never set reads
    // "0", so a skipped line shows as "0".
    start += "if " + std::string(c.condition) + " mov %" + std::to_string(100 + n) + ",1\n";
    start += "notif " + std::string(c.condition) + " mov %" + std::to_string(200 + n) + ",1\n";
    ++n;
  }
  // The ':' does not end the condition, so the false condition also skips the mov to %8.
  start += "if %0==1 mov %5,1:mov %6,1\nif %0==2 mov %7,1:mov %8,1";
  auto result = RunScript(Game(start));
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  n = 0;
  for (const ConditionCase& c : kConditions) {
    EXPECT_EQ(result.Variable("%" + std::to_string(100 + n)), c.ifRuns ? "1" : "0") << "if " << c.condition;
    EXPECT_EQ(result.Variable("%" + std::to_string(200 + n)), c.notifRuns ? "1" : "0") << "notif " << c.condition;
    ++n;
  }
  // The whole rest of the line belongs to the condition.
  EXPECT_EQ(result.Variable("%6"), "1");
  EXPECT_EQ(result.Variable("%8"), "0");
}

TEST(ConditionCommandsTest, BadConditionsAreErrors) {
  struct Case {
    const char* script;
    const char* message;
    int line;
  } cases[] = {
      {"if %0 # 1 mov %1,1", "if条件式が間違っています。", 4},
      {"if foo==1 mov %1,1", "if条件式が間違っています。", 4},
      {"notif %0==1 && lower==1 mov %1,1", "if条件式が間違っています。", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ExpectError(RunScript(Game(c.script)), "エラー", c.message, c.line);
  }
  // Here the line is passed as the third Game argument and is reported as being in the define
  // block, where fchk and lchk are refused even though both run as conditions in the game above.
  ExpectError(RunScript(Game("", "", "if fchk \"a.bmp\" mov %1,1\n")), "エラー",
              "fchk条件式は、定義ブロックでは使えません。", 2);
  ExpectError(RunScript(Game("", "", "if lchk *start mov %1,1\n")), "エラー",
              "lchk条件式は、定義ブロックでは使えません。", 2);
}

}  // namespace
