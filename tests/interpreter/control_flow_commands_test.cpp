// goto, tablegoto, the '~' jumps over double-byte text, skip and labelexist
// run as scripts, with their errors.
#include <map>

#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

using game_script::ExpectError;
using game_script::Game;
using game_script::RunScript;

constexpr const char* kTable = "*a\nmov %1,1:end\n*b\nmov %1,2:end\n*c\nmov %1,3:end\n";

TEST(ControlFlowCommandsTest, JumpsLandWhereTheScriptSays) {
  struct Case {
    const char* start;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"goto *b:mov %2,1", {{"%1", "2"}, {"%2", "0"}}},
      {"tablegoto -1,*a,*b,*c", {{"%1", "1"}}},
      {"tablegoto 0,*a,*b,*c", {{"%1", "1"}}},
      {"mov %9,1:tablegoto %9,*a,*b,*c", {{"%1", "2"}}},
      {"tablegoto 2, *a , *b , *c", {{"%1", "3"}}},
      // × ends in the byte of '~': the jumps must not stop inside it.
      {"jumpf:mov %1,1:mov $1,\"×\"~mov %2,2", {{"%1", "0"}, {"%2", "2"}, {"$1", ""}}},
      {"~inc %1\nmov $1,\"×\":if %1<3 jumpb", {{"%1", "3"}, {"$1", "×"}}},
      {"jumpf\nmov %1,1\n~mov %2,2", {{"%1", "0"}, {"%2", "2"}}},
      {"skip 0:mov %1,1", {{"%1", "1"}}},
      {"skip 1:mov %1,1\nmov %2,1", {{"%1", "0"}, {"%2", "1"}}},
      {"skip 2\nmov %1,1\nmov %2,1\nmov %3,1", {{"%1", "0"}, {"%2", "1"}, {"%3", "1"}}},
      {"inc %1\nif %1<3 skip -1\nmov %2,%1", {{"%1", "3"}, {"%2", "3"}}},
      {"labelexist %1,*start:labelexist %2,*nowhere:labelexist %3,\"*B\"", {{"%1", "1"}, {"%2", "0"}, {"%3", "1"}}},
  };
  for (const Case& c : cases) {
    auto result = RunScript(Game(c.start, kTable));
    EXPECT_EQ(result.exitStatus, 0) << c.start << result.output;
    EXPECT_TRUE(result.boxes.empty()) << c.start;
    for (const auto& [name, value] : c.expected) EXPECT_EQ(result.Variable(name), value) << c.start << " " << name;
  }
}

TEST(ControlFlowCommandsTest, JumpsOutOfTheScriptAreErrors) {
  game_script::ExpectErrors({
      {"tablegoto 3,*a,*b,*c", "構文エラー", "コンマが必要なところにコンマが有りません。", 4},
      {"jumpf", "エラー", "jumpf命令が~を見つけられませんでした。", 4},
      {"jumpb", "エラー", "jumpb命令が~を見つけられませんでした。", 4},
      // The loader ends every one of the 100 file slots with a line feed.
      {"skip 200", "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。", 4},
      {"skip -4", "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。", 4},
      {"labelexist $1,*a", "エラー", "labelexistの第一引数は数字変数です。", 4},
  }, kTable);
}

}  // namespace
