// for, next and break run as scripts: counts, steps, zero-trip loops over
// nested ones, break with and without a label, and the stack errors.
#include <map>

#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

using game_script::ExpectError;
using game_script::Game;
using game_script::RunScript;

TEST(LoopCommandsTest, LoopsRunTheirBodiesAndLeaveTheStackClean) {
  struct Case {
    const char* start;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"for %0=1 to 3:add %1,%0:mov %2,%2*10+%0:next", {{"%0", "4"}, {"%1", "6"}, {"%2", "123"}}},
      {"for %0 = 3 to 1 step -1\nmov %2,%2*10+%0\nnext", {{"%0", "0"}, {"%2", "321"}}},
      {"for %0=1 to 6 step 2:mov %2,%2*10+%0:next", {{"%0", "7"}, {"%2", "135"}}},
      // A zero-trip loop skips to its own next, past the inner loop's.
      {"for %0=5 to 1\nfor %1=1 to 2\nadd %2,1\nnext\nadd %3,1\nnext\nmov %4,1\nfor %5=1 to 2:next",
       {{"%0", "5"}, {"%2", "0"}, {"%3", "0"}, {"%4", "1"}, {"%5", "3"}}},
      // break skips the inner loop's next too; a ':' in a literal is no statement end.
      {"for %0=1 to 9\nif %0==3 break\nfor %1=1 to 2:add %2,1:next\nmov $1,\"a:next\"\nnext\nmov %3,%0",
       {{"%0", "3"}, {"%2", "4"}, {"%3", "3"}, {"$1", "a:next"}}},
      {"for %0=1 to 9:if %0==2 break *out\nnext\n*out\nmov %3,%0\nfor %5=1 to 2:next",
       {{"%0", "2"}, {"%3", "2"}, {"%5", "3"}}},
      {"gosub *sub:mov %3,1", {{"%1", "4"}, {"%3", "1"}}},
  };
  for (const Case& c : cases) {
    auto result = RunScript(Game(c.start, "*sub\nfor %1=1 to 3:next\nreturn\n"));
    EXPECT_EQ(result.exitStatus, 0) << c.start << result.output;
    EXPECT_TRUE(result.boxes.empty()) << c.start;
    for (const auto& [name, value] : c.expected) EXPECT_EQ(result.Variable(name), value) << c.start << " " << name;
  }
}

TEST(LoopCommandsTest, MismatchedLoopsAndBadHeadersAreErrors) {
  const char* kBadFor = "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。";
  game_script::ExpectErrors({
      {"next", "スタックエラー", "next文とfor文が正しく対応していません。", 4},
      {"break", "スタックエラー", "break文とfor文が正しく対応していません。", 4},
      {"gosub *brk", "スタックエラー", "break文とfor文が正しく対応していません。", 7},
      {"gosub *nxt", "スタックエラー", "next文とfor文が正しく対応していません。", 9},
      {"for %0=1 to 3:return", "スタックエラー",
       "おそらくfor文中からreturnしています。for文中からreturnでループの外に出ないようにしてください。", 4},
      {"*again\nfor %0=1 to 2:goto *again", "スタックエラー", "for文のせいでスタックが溢れました。", 5},
      {"for 0=1 to 3", "構文エラー", kBadFor, 4},
      {"for %0 1 to 3", "構文エラー", kBadFor, 4},
      {"for %0=1 upto 3", "構文エラー", kBadFor, 4},
      {"for %0=1 to 3 stride 2", "構文エラー", kBadFor, 4},
  }, "*brk\nbreak\n*nxt\nnext\n");
}

}  // namespace
