// String commands run as scripts: itoa/itoa2, atoi, len, mid, cmp, and split
// over double-byte texts whose trail bytes equal the delimiter.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

using game_script::ExpectError;
using game_script::Game;
using game_script::RunScript;

// itoa2 writes full-width digits. atoi skips blanks, takes a sign, and stops at the first
// non-digit; 4294967297 is 2^32+1 and wraps to 1. len counts bytes, so あいう plus x is 7. mid works
// on byte offsets: a negative start acts as 0, and a negative length or a start past the end gives
// "". cmp gives -1, 0 or 1, and あ sorts above z. split empties extra targets ($4 "old" becomes
// ""), leaves unnamed ones alone, and gives 0 for an empty numeric field.
TEST(StringCommandsTest, ConversionsAndPiecesOfText) {
  struct Case {
    const char* start;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"itoa $1,123:itoa $2,-5:itoa2 $3,-105:itoa2 $4,0", {{"$1", "123"}, {"$2", "-5"}, {"$3", "－１０５"}, {"$4", "０"}}},
      {"atoi %1,\"  -12abc\":atoi %2,\"abc\":atoi %3,\"+7\":atoi %4,\"4294967297\"",
       {{"%1", "-12"}, {"%2", "0"}, {"%3", "7"}, {"%4", "1"}}},
      {"len %1,\"あいう\"+\"x\":len %2,\"\"", {{"%1", "7"}, {"%2", "0"}}},
      {"mid $1,\"abcdef\",2,3:mid $2,\"abc\",0,100:mid $3,\"abcdef\",-2,3:mid $4,\"abc\",1,-1:mid $5,\"abc\",10,2",
       {{"$1", "cde"}, {"$2", "abc"}, {"$3", "abc"}, {"$4", ""}, {"$5", ""}}},
      {"mid $1,\"あいう\",2,2", {{"$1", "い"}}},
      {"cmp %1,\"a\",\"b\":cmp %2,\"b\",\"a\":cmp %3,\"a\",\"a\":cmp %4,\"あ\",\"z\":cmp %5,\"ab\",\"a\"",
       {{"%1", "-1"}, {"%2", "1"}, {"%3", "0"}, {"%4", "1"}, {"%5", "1"}}},
      {"split \"a,b,c\",\",\",$1,$2", {{"$1", "a"}, {"$2", "b"}, {"$3", ""}}},
      {"mov $4,\"old\":split \"a,b,c\",\",\",$1,$2,$3,$4", {{"$1", "a"}, {"$2", "b"}, {"$3", "c"}, {"$4", ""}}},
      {"split \"1,22,,-4\",\",\",%1,%2,%3,%4", {{"%1", "1"}, {"%2", "22"}, {"%3", "0"}, {"%4", "-4"}}},
      // ソ and 表 end in the byte of '\', ポ in that of '|'.
      {"split \"ソ\\表\\x\",\"\\\",$1,$2,$3", {{"$1", "ソ"}, {"$2", "表"}, {"$3", "x"}}},
      {"split \"ポ|ス\",\"|\",$1,$2", {{"$1", "ポ"}, {"$2", "ス"}}},
      {"splitnum \"3/4\",\"/\",2,%1,%2", {{"%1", "3"}, {"%2", "4"}}},
      // Three rounds, so that later rounds read kept literals and take
      // variables, their own targets among them, without a copy.
      {"*l\nmov $1,\"ab\"\nadd $2,$1\nadd $3,$3+\"x\"\nmid $4,$2,1,3\nmid $2,$2,0,6\nlen %1,$2+$1\n"
       "if $4 == \"bab\" add %2,1\nadd %0,1\nif %0 < 3 goto *l",
       {{"$2", "ababab"}, {"$3", "xxxxxxx"}, {"$4", "bab"}, {"%1", "8"}, {"%2", "2"}}},
  };
  // Each case runs as a whole game, must exit with status 0 without any message box, and is then
  // checked variable by variable.
  for (const Case& c : cases) {
    auto result = RunScript(Game(c.start));
    EXPECT_EQ(result.exitStatus, 0) << c.start << result.output;
    EXPECT_TRUE(result.boxes.empty()) << c.start;
    for (const auto& [name, value] : c.expected) EXPECT_EQ(result.Variable(name), value) << c.start << " " << name;
  }
}

// An operand of the wrong kind stops the game with the given caption and message. A two-byte or
// empty split delimiter is rejected, and so is an array target.
TEST(StringCommandsTest, WrongOperandsAreErrors) {
  struct Case {
    const char* start;
    const char* caption;
    const char* message;
  } cases[] = {
      {"itoa %1,5", "構文エラー", "itoaの第一引数は文字変数です。"},
      {"itoa2 1,5", "構文エラー", "itoaの第一引数は文字変数です。"},
      {"atoi $1,\"5\"", "構文エラー", "atoiの第一引数は数字変数です。"},
      {"len $1,\"5\"", "構文エラー", "lenの第一引数は数字変数です。"},
      {"mid %1,\"abc\",0,1", "構文エラー", "midの第一引数は文字変数です。"},
      {"cmp $1,\"a\",\"b\"", "構文エラー", "cmpの第一引数は数字変数です。"},
      {"split \"a、b\",\"、\",$1,$2", "エラー", "splitの分割文字は一文字です"},
      {"split \"a,b\",\"\",$1,$2", "エラー", "splitの分割文字は一文字です"},
      {"split \"a,b\",\",\",$1,?0[1]", "エラー", "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）"},
  };
  // SCOPED_TRACE tags every failure inside ExpectError with the script that caused it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ExpectError(RunScript(Game(c.start)), c.caption, c.message, 4);
  }
}

}  // namespace
