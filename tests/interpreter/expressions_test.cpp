// EvalNumExpr and ReadStringExpr: values, where an expression ends, signs,
// wrapping and the expression errors.
#include "interpreter/expressions.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/interpreter/interpreter_host.h"
#include "tests/support/bounded_run.h"
#include "tests/support/game_script.h"

namespace interpreter_test {
namespace {

struct ExprCase {
  const char* script;
  int32_t value;
  const char* rest;  // the script from the cursor after the expression
};

class ExpressionTest : public ::testing::TestWithParam<ExprCase> {};

TEST_P(ExpressionTest, EvaluatesAndStopsWhereTheExpressionEnds) {
  const ExprCase& c = GetParam();
  InterpreterHost host;
  variables.numVars[0] = 7;
  variables.numVars[7] = 42;
  AddNumAlias("ten", 10);
  host.SetText(c.script);
  int32_t value = 0;
  ASSERT_TRUE(host.Try([&] { value = EvalNumExpr(); })) << host.ErrorMessage();
  EXPECT_EQ(value, c.value);
  EXPECT_STREQ(script.scriptBuffer + script.scriptPos, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionTest,
    ::testing::Values(ExprCase{"2 + 3 * 4 - 5", 9, ""}, ExprCase{"100 / 10 / 2", 5, ""},
                      ExprCase{"10 - 3 - 2", 5, ""}, ExprCase{"7 mod 3", 1, ""}, ExprCase{"-7 mod 3", -1, ""},
                      ExprCase{"7 MOD\t3", 1, ""}, ExprCase{"-3 * 2", -6, ""},
                      // A sign after an operator negates the operand behind it.
                      ExprCase{"3 * -2", -6, ""}, ExprCase{"2 - -3", 5, ""}, ExprCase{"3 * (-2)", -6, ""},
                      ExprCase{"10 - -(2 + 1)", 13, ""}, ExprCase{"2 * - -3", 6, ""},
                      ExprCase{"(1 + 2) * 3", 9, ""}, ExprCase{"1+2*3", 7, ""},
                      // mod needs a blank behind it; otherwise an operand follows an operand.
                      ExprCase{"7 mod(3)", 7, "mod(3)"}, ExprCase{"1 + 2 , 5", 3, ", 5"}, ExprCase{"4:x", 4, ":x"},
                      ExprCase{"4\nx", 4, "\nx"}, ExprCase{"3 4", 3, "4"}, ExprCase{"2 ;c", 2, ";c"},
                      ExprCase{"%%0 + 1", 43, ""}, ExprCase{"[1 + 2] * 2", 6, ""}, ExprCase{"ten * 2,", 20, ","},
                      ExprCase{"2147483647 + 1", INT_MIN, ""}, ExprCase{"65536 * 65536 + 5", 5, ""},
                      ExprCase{"-2147483648 / -1", INT_MIN, ""}, ExprCase{"-2147483648 mod -1", 0, ""},
                      ExprCase{"123456789012345678", -1506741426, ""}));

struct ExprErrorCase {
  const char* script;
  const char* caption;  // UTF-8
  const char* message;  // UTF-8
};

class ExpressionErrorTest : public ::testing::TestWithParam<ExprErrorCase> {};

TEST_P(ExpressionErrorTest, ReportsTheError) {
  const ExprErrorCase& c = GetParam();
  InterpreterHost host;
  host.SetText(c.script);
  EXPECT_FALSE(host.Try([] { EvalNumExpr(); }));
  EXPECT_EQ(host.ErrorCaption(), Sjis(c.caption));
  EXPECT_EQ(host.ErrorMessage(), Sjis(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionErrorTest,
    ::testing::Values(ExprErrorCase{"1 + + 2", "エラー", "式が間違っています"},
                      ExprErrorCase{"* 2", "エラー", "式が間違っています"},
                      ExprErrorCase{"mod 2", "エラー", "式が間違っています"},
                      ExprErrorCase{"(1 + 2, 3", "エラー", "式のカッコの対応が間違っています"},
                      ExprErrorCase{"1 + (2", "エラー", "式が間違っています"},
                      ExprErrorCase{"", "エラー", "式が間違っています"},
                      ExprErrorCase{"1 / 0", "０除算エラー", "０で除算しました。"},
                      ExprErrorCase{"1 mod (1 - 1)", "０除算エラー", "０で剰余演算しました。"},
                      ExprErrorCase{"1234567890123456789", "構文エラー", "数字が長すぎます。:123456789012345678"},
                      ExprErrorCase{"1 + nosuch", "構文エラー", "数字がくるべきところに数字がありません。"},
                      ExprErrorCase{"[1 + 2", "エラー", "数値の記述に間違いがあります"},
                      ExprErrorCase{"%4096", "エラー", "変数番号4096は0～4095の範囲にありません。"},
                      ExprErrorCase{"%-1", "エラー", "変数番号-1は0～4095の範囲にありません。"}));

TEST(ExpressionTest, DeepNestingIsAnErrorNotACrash) {
  InterpreterHost host;
  host.SetText(std::string(5000, '(') + "1");
  EXPECT_FALSE(host.Try([] { EvalNumExpr(); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("式の入れ子が深すぎます。"));
  host.SetText(std::string(5000, '%') + "1");
  EXPECT_FALSE(host.Try([] { EvalNumExpr(); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("式の入れ子が深すぎます。"));
}

TEST(ExpressionTest, LongExpressionsAreEvaluatedWhole) {
  InterpreterHost host;
  std::string text = "0";
  for (int i = 0; i < 300; ++i) text += " + 1";
  host.SetText(text);
  int32_t value = 0;
  ASSERT_TRUE(host.Try([&] { value = EvalNumExpr(); }));
  EXPECT_EQ(value, 300);
}

TEST(StringExpressionTest, JoinsOperandsWithPlus) {
  InterpreterHost host;
  variables.strVars[1].Assign("B");
  host.SetText("\"a\" + $1 +\"c\" , next");
  std::string out;
  ASSERT_TRUE(host.Try([&] { ReadStringExpr(out); }));
  EXPECT_EQ(out, "aBc");
  EXPECT_STREQ(script.scriptBuffer + script.scriptPos, ", next");
}

TEST(StringExpressionTest, LongVariablesJoinWithoutALimit) {
  InterpreterHost host;
  variables.strVars[0].Assign(std::string(3000, 'x').c_str());
  host.SetText("$0 + $0");
  std::string out;
  ASSERT_TRUE(host.Try([&] { ReadStringExpr(out); }));
  EXPECT_EQ(out.size(), 6000u);
}

// A single operand at a place read before reads its variable afresh, still
// shows in the debug window, and follows a new script at the same place.
TEST(ExpressionTest, AnOperandReadBeforeReadsAsTheFirstTime) {
  InterpreterHost host;
  host.SetText("%3 ,\n");
  auto eval = [&host] {
    int32_t value = 0;
    script.scriptPos = 0;
    EXPECT_TRUE(host.Try([&] { value = EvalNumExpr(); }));
    EXPECT_EQ(script.scriptPos, 3);
    return value;
  };
  variables.numVars[3] = 5;
  EXPECT_EQ(eval(), 5);
  variables.numVars[3] = 7;
  EXPECT_EQ(eval(), 7);
  *interpreterSeams.debugMode = 1;
  EXPECT_EQ(eval(), 7);
  EXPECT_EQ(hostRecord.debugLines.size(), 1u);
  *interpreterSeams.debugMode = 0;
  for (const auto& [text, expected] : {std::pair{"%3+1\n", 8}, std::pair{"12 \n", 12}, std::pair{"12*2\n", 24}}) {
    host.SetText(text);
    for (int pass = 0; pass < 2; ++pass) {
      script.scriptPos = 0;
      int32_t value = 0;
      ASSERT_TRUE(host.Try([&] { value = EvalNumExpr(); }));
      EXPECT_EQ(value, expected) << text << " pass " << pass;
    }
  }
}

// `add $0,$0` 31 times once built a 2 GiB string. A value beyond 64 MiB is
// now a run-time error naming the command that made it, whichever way it
// grows, before the memory is taken.
TEST(StringValueBound, LongerValuesAreRunTimeErrorsNamingTheCommand) {
  const struct {
    const char* start;
    const char* message;
    int line;
  } cases[] = {
      {"mov $0,\"ab\"\nfor %1=1 to 31\nadd $0,$0\nnext", "addの文字列が長すぎます。", 6},
      {"mov $0,\"ab\"\nfor %1=1 to 24\nadd $0,$0\nnext\nmov $1,$0+$0+$0", "movの文字列が長すぎます。", 8},
      {"readfile $0,\"long.txt\"", "readfileの文字列が長すぎます。", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    test_support::GameFolder game;
    game.Write("0.txt", test_support::ShiftJisScript(game_script::Game(c.start)));
    game.Write("long.txt", std::string(kMaxStringValueBytes + 1, 'a'));
    test_support::HeadlessOptions options;
    options.maxMs = 5000;
    options.screenshot = false;
    // The values allowed on the way are copied some ten times in all, about
    // a gigabyte in fresh pages: two seconds on an idle machine, and the
    // address-space limit, not the time, shows that no larger value was made.
    game_script::ExpectError(test_support::RunBounded(game.Path(), options, std::chrono::seconds(60)), "実行時エラー",
                             c.message, c.line);
  }
}

}  // namespace
}  // namespace interpreter_test
