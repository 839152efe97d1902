// Arithmetic commands run as scripts: 32-bit wrapping, truncating division,
// the random ranges, and sin/cos/tan rounded half away from zero.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

using game_script::ExpectError;
using game_script::Game;
using game_script::RunScript;

TEST(MathCommandsTest, ArithmeticWrapsAndTruncates) {
  // Division truncates toward zero (-7/2 = -3) and the remainder takes the dividend's sign (-7 mod
  // 2 = -1, 7 mod -2 = 1). Overflow wraps at 32 bits: INT_MAX + 1 and INT_MIN / -1 give INT_MIN,
  // and 65536 × 65536 = 2^32 gives 0.
  auto result = RunScript(Game(
      "mov %1,5:add %1,3:mov %2,5:sub %2,8:mov %3,-6:mul %3,7:mov %4,-7:div %4,2:mov %5,-7:mod %5,2\n"
      "mov %6,7:mod %6,-2:mov %7,1:inc %7:mov %8,1:dec %8:mov %9,2147483647:add %9,1\n"
      "mov %10,-2147483647-1:div %10,-1:mov %11,-2147483647-1:mod %11,-1:mov %12,65536:mul %12,65536\n"
      "mov $1,\"ab\":add $1,\"c\"+\"で\""));
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  const std::map<std::string, std::string> expected = {
      {"%1", "8"},  {"%2", "-3"},  {"%3", "-42"},          {"%4", "-3"},          {"%5", "-1"},
      {"%6", "1"},  {"%7", "2"},   {"%8", "0"},            {"%9", "-2147483648"}, {"%10", "-2147483648"},
      {"%11", "0"}, {"%12", "0"},  {"$1", "abcで"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(result.Variable(name), value) << name;
}

TEST(MathCommandsTest, RandomNumbersStayInTheirRanges) {
  // %90 to %92 count draws outside rnd's 0..5 and rnd2's ranges; rnd2 with 9,-2 must still keep to
  // -2..9. %93 to %95 check that rnd 1 gives 0, rnd2 5,5 gives 5, and rnd with 0 or -4 gives 0.
  std::string start =
      "for %0=1 to 200:rnd %1,6:if %1<0 inc %90\nif %1>5 inc %90\nrnd2 %2,3,5:if %2<3 inc %91\nif %2>5 inc %91\n"
      "rnd2 %3,9,-2:if %3<-2 inc %92\nif %3>9 inc %92\nrnd %4,1:add %93,%4:rnd2 %5,5,5:if %5!=5 inc %94\n"
      "rnd %6,0:rnd %7,-4:add %95,%6+%7:add %96,%1:next";
  auto result = RunScript(Game(start));
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  for (const char* counter : {"%90", "%91", "%92", "%93", "%94", "%95"}) EXPECT_EQ(result.Variable(counter), "0") << counter;
  // 200 draws of 0 or 1 sum to at most 200, so a larger sum shows higher values occur.
  EXPECT_GT(std::stoi(result.Variable("%96")), 200);  // the draws are not all 0 or 1
}

TEST(MathCommandsTest, TrigonometryIsAThousandfoldAndRoundedHalfAwayFromZero) {
  struct Case {
    const char* command;
    int degrees;
    const char* expected;
  } cases[] = {
      {"sin", 30, "500"},   {"sin", -30, "-500"}, {"sin", 45, "707"},   {"sin", 1, "17"},     {"sin", -1, "-17"},
      {"sin", 90, "1000"},  {"sin", 0, "0"},      {"cos", 90, "0"},     {"cos", 60, "500"},   {"cos", 135, "-707"},
      {"cos", 1, "1000"},   {"cos", 180, "-1000"}, {"tan", 45, "1000"}, {"tan", -45, "-1000"}, {"tan", 30, "577"},
      {"tan", 89, "57290"}, {"tan", 90, "-2147483648"}, {"tan", -90, "2147483647"}, {"tan", 270, "-2147483648"},
  };
  std::string start;
  int n = 0;
  for (const Case& c : cases) {
    // Each case writes its own variable, from %10 upward, so one script run checks all 19 cases.
    start += std::string(c.command) + " %" + std::to_string(10 + n++) + "," + std::to_string(c.degrees) + "\n";
  }
  auto result = RunScript(Game(start));
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  n = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(result.Variable("%" + std::to_string(10 + n++)), c.expected) << c.command << " " << c.degrees;
  }
}

TEST(MathCommandsTest, MissingVariablesAndZeroDivisorsAreErrors) {
  struct Case {
    const char* start;
    const char* caption;
    const char* message;
  } cases[] = {
      {"mov %1,1:div %1,0", "０除算エラー", "０で除算しました。"},
      {"mov %1,1:mod %1,%2", "０除算エラー", "０で剰余演算しました。"},
      {"add 1,2", "構文エラー", "addの第一引数は数字／文字変数です。"},
      {"sub $1,2", "構文エラー", "subの第一引数は数字変数です。"},
      {"mul 1,2", "構文エラー", "mulの第一引数は数字変数です。"},
      {"div 1,2", "構文エラー", "divの第一引数は数字変数です。"},
      {"mod 1,2", "構文エラー", "modの第一引数は数字変数です。"},
      {"inc $1", "構文エラー", "incの引数は数字変数です。"},
      {"dec 1", "構文エラー", "decの引数は数字変数です。"},
      {"rnd $1,5", "構文エラー", "rndの第一引数は数字変数です。"},
      {"rnd2 1,1,2", "構文エラー", "rnd2の第一引数は数字変数です。"},
      {"sin $1,30", "構文エラー", "sinの第一引数は数字変数です。"},
      {"cos 1,30", "構文エラー", "cosの第一引数は数字変数です。"},
      {"tan 1,30", "構文エラー", "tanの第一引数は数字変数です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ExpectError(RunScript(Game(c.start)), c.caption, c.message, 4);
  }
}

}  // namespace
