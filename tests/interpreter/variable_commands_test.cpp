// mov and its forms, movl, dim, intlimit and the aliases run as scripts,
// with the errors of wrong first operands and duplicate aliases.
#include <map>

#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

using game_script::ExpectError;
using game_script::Game;
using game_script::RunScript;

// Define section shared by every assignment case. The dim bounds are the highest index, so ?0
// holds three values and movl ?0 with two values fails. intlimit clamps %5 to 0..100, so 200
// stores as 100, 50+200 becomes 100, and 100-300 becomes 0.
constexpr const char* kDefine =
    "dim ?0[2]\ndim ?1[1][2]\nintlimit 5,0,100\nnumalias ten,10\nnumalias twenty,ten*2\nstralias greeting,\"やあ\"\n";

TEST(VariableCommandsTest, AssignmentsStoreWhereTheyPoint) {
  struct Case {
    const char* start;
    // Only the variables named here are checked; the others are not compared.
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"mov %1,3*4:mov $1,\"a\"+greeting:mov %%1,7", {{"%1", "12"}, {"$1", "aやあ"}, {"%12", "7"}}},
      {"mov ?0[1],42:mov %1,?0[1]+ten", {{"%1", "52"}}},
      {"mov3 %0,1,%0+1,%1+1", {{"%0", "1"}, {"%1", "2"}, {"%2", "3"}}},
      {"mov10 %10,1,2,3,4,5,6,7,8,9,10", {{"%10", "1"}, {"%14", "5"}, {"%19", "10"}, {"%20", "0"}}},
      {"movl ?1[1],7,8,9:mov %1,?1[1][0]*100+?1[1][1]*10+?1[1][2]:mov %2,?1[0][2]", {{"%1", "789"}, {"%2", "0"}}},
      {"mov %5,200:mov %6,%5", {{"%6", "100"}}},
      {"mov %5,50:add %5,200:mov %6,%5:sub %5,300", {{"%5", "0"}, {"%6", "100"}}},
      {"mov %1,twenty", {{"%1", "20"}}},
  };
  for (const Case& c : cases) {
    auto result = RunScript(Game(c.start, "", kDefine));
    EXPECT_EQ(result.exitStatus, 0) << c.start << result.output;
    EXPECT_TRUE(result.boxes.empty()) << c.start;
    // In the first case %1 is 12, so %%1 writes %12. In the mov10 case, %20 staying "0" shows that
    // exactly ten variables are written.
    for (const auto& [name, value] : c.expected) EXPECT_EQ(result.Variable(name), value) << c.start << " " << name;
  }
}

TEST(VariableCommandsTest, WrongOperandsAndDuplicatesAreErrors) {
  struct Case {
    const char* start;
    // Used only when start is empty; otherwise the loop replaces it.
    const char* define;
    const char* caption;
    const char* message;
    int line;
  } cases[] = {
      {"mov 5,1", "", "構文エラー", "movの第一引数は数字／文字変数／配列です。", 5},
      {"mov3 $0,1,2,3", "", "構文エラー", "mov3の第一引数は数字変数です。", 5},
      {"mov10 0,1", "", "構文エラー", "mov10の第一引数は数字変数です。", 5},
      {"movl %0,1,2,3", "", "エラー", "movlの第一引数は?数字です。", 5},
      {"movl ?0,1,2", "", "構文エラー", "コンマが必要なところにコンマが有りません。", 5},
      {"", "dim %0[3]\n", "エラー", "Dim文の第一引数は~数字です。", 2},
      {"", "numalias a,1\nnumalias a,2\n", "エラー", "数字エイリアスaが二重定義されています。", 3},
      {"", "stralias name,\"x\"\nstralias NAME,\"y\"\n", "エラー", "文字列エイリアスnameが二重定義されています。", 3},
  };
  for (const Case& c : cases) {
    // Tags each failure that ExpectError reports with the case's script.
    SCOPED_TRACE(c.start);
    std::string define = std::string(c.define);
    if (*c.start) define = "dim ?0[2]\n";  // the start's line is then line 5
    ExpectError(RunScript(Game(c.start, "", define)), c.caption, c.message, c.line);
  }
}

}  // namespace
