// The operand readers: number, string and label forms, array references,
// the intlimit clamp and the debug-window access lines.
#include "interpreter/operands.h"

#include <gtest/gtest.h>

#include "tests/interpreter/interpreter_host.h"

namespace interpreter_test {
namespace {

// Returns 0 when the read fails; EXPECT is used because ASSERT cannot return a value.
int32_t ReadNumber(InterpreterHost& host, const char* text) {
  host.SetText(text);
  int32_t value = 0;
  EXPECT_TRUE(host.Try([&] { value = ParseNumberArg(); })) << host.ErrorMessage();
  return value;
}

std::string ReadString(InterpreterHost& host, const char* text) {
  host.SetText(text);
  std::string out;
  EXPECT_TRUE(host.Try([&] { ParseStringArg(out); })) << host.ErrorMessage();
  return out;
}

TEST(NumberArgTest, ReadsEachOperandForm) {
  InterpreterHost host;
  variables.numVars[0] = 7;
  variables.numVars[7] = 42;
  AddNumAlias("five", 5);
  EXPECT_EQ(ReadNumber(host, "-5"), -5);
  EXPECT_EQ(ReadNumber(host, "+5"), 5);
  // A sign with no digits after it reads as 0.
  EXPECT_EQ(ReadNumber(host, "- x"), 0);  // a sign with no digits
  // %%0 reads %0 (7), then %7 (42); a blank is allowed after '%'.
  EXPECT_EQ(ReadNumber(host, "%%0"), 42);
  EXPECT_EQ(ReadNumber(host, "% 0"), 7);
  EXPECT_EQ(ReadNumber(host, "[%0 * 2]"), 14);
  // Alias lookup ignores case.
  EXPECT_EQ(ReadNumber(host, "FIVE"), 5);
  // Digits wrap modulo 2^32: 123456789012345678 leaves 2788225870, which as signed 32-bit is
  // -1506741426.
  EXPECT_EQ(ReadNumber(host, "123456789012345678"), -1506741426);
}

TEST(NumberArgTest, SkipsTheBlanksBehindALiteral) {
  InterpreterHost host;
  ReadNumber(host, "12 \t,3");
  // The blanks and tab after the literal are consumed, leaving the comma.
  EXPECT_STREQ(script.scriptBuffer + script.scriptPos, ",3");
}

TEST(NumberArgTest, ArrayElementsAreAddressedRowMajor) {
  InterpreterHost host;
  // Maxima 3 and 4 give dimensions of 4 and 5, so 4 × 5 = 20 elements.
  ArrayIndexList maxima{2, {3, 4}};
  ASSERT_TRUE(host.Try([&] { DeclareArray(0, maxima); }));
  EXPECT_EQ(variables.arrayVars[0].count, 20);
  variables.arrayVars[0].elements[7] = 99;  // 1 * 5 + 2
  EXPECT_EQ(ReadNumber(host, "?0[1][2]"), 99);
  // Blanks inside brackets are allowed; the reader stops after the reference, so "+ 1" is left
  // unread.
  EXPECT_EQ(ReadNumber(host, "?0[ 1 ][2 ] + 1"), 99);
}

struct ReaderErrorCase {
  const char* script;
  const char* message;  // UTF-8; the caption is "エラー" unless noted
  const char* caption;
};

class ArrayRefErrorTest : public ::testing::TestWithParam<ReaderErrorCase> {};

TEST_P(ArrayRefErrorTest, ReportsTheArrayError) {
  InterpreterHost host;
  ArrayIndexList maxima{2, {3, 4}};
  ASSERT_TRUE(host.Try([&] { DeclareArray(0, maxima); }));
  host.SetText(GetParam().script);
  EXPECT_FALSE(host.Try([] { ParseNumberArg(); }));
  EXPECT_EQ(host.ErrorCaption(), Sjis(GetParam().caption));
  EXPECT_EQ(host.ErrorMessage(), Sjis(GetParam().message));
}

// A missing index, a blank between brackets, a comma list and 21 indices (over the limit of 20)
// are each rejected, as are indices outside 0..max.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayRefErrorTest,
    ::testing::Values(
        ReaderErrorCase{"?0[4][0]", "配列の添字が宣言された範囲を超えています（第1次元 最大値3 指定値4）", "エラー"},
        ReaderErrorCase{"?0[0][-1]", "配列の添字が宣言された範囲を超えています（第2次元 最大値4 指定値-1）", "エラー"},
        ReaderErrorCase{"?0[1]", "配列の添字指定が間違っています。", "エラー"},
        ReaderErrorCase{"?0[1] [2]", "配列の添字指定が間違っています。", "エラー"},
        ReaderErrorCase{"?5[0]", "配列の添字指定が間違っています。", "エラー"},
        ReaderErrorCase{"?0[1,2]", "配列変数指定が間違っています。", "エラー"},
        ReaderErrorCase{"?0[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]", "配列の次元は20までです。",
                        "エラー"}));

TEST(ArrayTest, DeclarationLimitsAreErrors) {
  InterpreterHost host;
  ArrayIndexList small{1, {2}};
  ASSERT_TRUE(host.Try([&] { DeclareArray(1, small); }));
  EXPECT_FALSE(host.Try([&] { DeclareArray(1, small); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("配列変数の二重宣言です。"));
  ArrayIndexList negative{1, {-1}};
  EXPECT_FALSE(host.Try([&] { DeclareArray(2, negative); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("配列の最大値-1が負です。"));
  // 65536 × 65536 × 2 elements are rejected as too many.
  ArrayIndexList huge{3, {65535, 65535, 1}};
  EXPECT_FALSE(host.Try([&] { DeclareArray(3, huge); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("配列の要素数が大きすぎます。"));
  EXPECT_FALSE(host.Try([] { ReadArrayElement(9, ArrayIndexList{1, {0}}); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("未宣言の配列変数を使いました。"));
  // With the table marked full, even a fresh number fails.
  variables.arrayCount = kArrayCapacity;
  EXPECT_FALSE(host.Try([&] { DeclareArray(5000, small); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("配列変数は4096個までしか宣言できません。"));
}

TEST(AliasTest, AliasTablesHoldTenThousandNamesEach) {
  InterpreterHost host;
  // One slot left: the first add fits and the next fails.
  variables.numAliasCount = kAliasCapacity - 1;
  ASSERT_TRUE(host.Try([] { AddNumAlias("last", 1); }));
  EXPECT_FALSE(host.Try([] { AddNumAlias("more", 2); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("エイリアスは10000個までしか宣言できません。"));
  variables.strAliasCount = kAliasCapacity;
  EXPECT_FALSE(host.Try([] { AddStrAlias("more", "x"); }));
}

TEST(ArrayTest, FillLastDimensionSetsOneRow) {
  InterpreterHost host;
  ArrayIndexList maxima{2, {1, 2}};
  ASSERT_TRUE(host.Try([&] { DeclareArray(0, maxima); }));
  const int32_t values[] = {7, 8, 9};
  // Maxima 1 and 2 give 2 rows of 3, so row 1 is elements 3 to 5.
  variables.arrayVars[0].FillArrayVarLastDim(ArrayIndexList{1, {1}}, values);
  EXPECT_EQ(variables.arrayVars[0].elements, (std::vector<int32_t>{0, 0, 0, 7, 8, 9}));
}

TEST(StringArgTest, ReadsEachOperandForm) {
  InterpreterHost host;
  variables.numVars[0] = 7;
  variables.strVars[7].Assign("seven");
  AddStrAlias("title", "T");
  // A comma or semicolon inside quotes is text; blanks after the closing quote are skipped.
  EXPECT_EQ(ReadString(host, "\"a,b;c\"  ,"), "a,b;c");
  EXPECT_STREQ(script.scriptBuffer + script.scriptPos, ",");
  EXPECT_EQ(ReadString(host, "$%0"), "seven");
  EXPECT_EQ(ReadString(host, "Title"), "T");
  EXPECT_EQ(ReadString(host, "\"\""), "");
}

TEST(StringArgTest, FileAndLabelConditionsPickByTheLogsAndConsumeBoth) {
  InterpreterHost host;
  // The first string is chosen if the file is in fileLog, the second otherwise, and both are
  // consumed. The lookup folds case and slashes, as in the log tests.
  EXPECT_EQ(ReadString(host, "(\"bg/a.bmp\") \"seen\" \"new\":x"), "new");
  EXPECT_STREQ(script.scriptBuffer + script.scriptPos, ":x");
  AddStringLogEntry(nameLogs.fileLog, "BG\\A.BMP");
  EXPECT_EQ(ReadString(host, "(\"bg/a.bmp\") \"seen\" \"new\""), "seen");
  EXPECT_EQ(ReadString(host, "[*start] \"A\" \"B\""), "B");
  AddStringLogEntry(nameLogs.labelLog, "start");
  // The label in the [*...] form is matched ignoring case.
  EXPECT_EQ(ReadString(host, "[*Start] \"A\" \"B\":"), "A");
  EXPECT_STREQ(script.scriptBuffer + script.scriptPos, ":");
}

TEST(StringArgTest, LiteralOf2046BytesIsTheLongest) {
  InterpreterHost host;
  std::string ok = "\"" + std::string(2046, 'x') + "\"";
  EXPECT_EQ(ReadString(host, ok.c_str()).size(), 2046u);
  std::string tooLong = "\"" + std::string(2047, 'x') + "\"";
  host.SetText(tooLong);
  std::string out;
  EXPECT_FALSE(host.Try([&] { ParseStringArg(out); }));
  // The error message carries the first 2046 bytes of the literal.
  EXPECT_EQ(host.ErrorMessage(), Sjis("文字列が長すぎます。:") + std::string(2046, 'x'));
}

// A literal read before at the same place gives the same text and end; a
// new script's literal there is read anew, and so is an unclosed one.
TEST(StringArgTest, ALiteralReadBeforeReadsAsTheFirstTime) {
  InterpreterHost host;
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass re-reads the same literal at the same place and must give the same text and
    // end.
    EXPECT_EQ(ReadString(host, "\"abc\"  ,x"), "abc");
    EXPECT_STREQ(script.scriptBuffer + script.scriptPos, ",x");
  }
  // A longer literal at the same place must be read fresh, not reused.
  EXPECT_EQ(ReadString(host, "\"abcdef\":"), "abcdef");
  EXPECT_STREQ(script.scriptBuffer + script.scriptPos, ":");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(ReadString(host, "\"ab"), "ab");
    // An unclosed literal runs to the end of the text, offset 3.
    EXPECT_EQ(script.scriptPos, 3);
  }
}

class StringArgErrorTest : public ::testing::TestWithParam<ReaderErrorCase> {};

TEST_P(StringArgErrorTest, ReportsTheStringError) {
  InterpreterHost host;
  host.SetText(GetParam().script);
  std::string out;
  EXPECT_FALSE(host.Try([&] { ParseStringArg(out); }));
  EXPECT_EQ(host.ErrorCaption(), Sjis(GetParam().caption));
  EXPECT_EQ(host.ErrorMessage(), Sjis(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringArgErrorTest,
    ::testing::Values(ReaderErrorCase{"\"ab\ncd\"", "文字列中に改行が有ります。", "構文エラー"},
                      ReaderErrorCase{"nosuch", "文字列が来るべきところに文字列がありません。", "構文エラー"},
                      ReaderErrorCase{"12", "文字列が来るべきところに文字列がありません。", "構文エラー"},
                      ReaderErrorCase{"(\"f\" \"A\" \"B\"", "ファイル文字列指定は(\"ファイル名\")という形式です。",
                                      "エラー"},
                      ReaderErrorCase{"[*x \"A\" \"B\"", "ラベル文字列指定は[*ラベル名]という形式です。", "エラー"},
                      ReaderErrorCase{"$5000", "変数番号5000は0～4095の範囲にありません。", "エラー"}));

TEST(LabelArgTest, ReadsStarNamesAndStringsStartingWithAStar) {
  InterpreterHost host;
  variables.strVars[0].Assign("*FromVar");
  char name[256];
  host.SetText("*Start_1 :x");
  ASSERT_TRUE(host.Try([&] { ParseLabelArg(name); }));
  // A star name is folded to lowercase, and the blank before ':' is consumed.
  EXPECT_STREQ(name, "start_1");
  EXPECT_STREQ(script.scriptBuffer + script.scriptPos, ":x");
  host.SetText("$0");
  ASSERT_TRUE(host.Try([&] { ParseLabelArg(name); }));
  // A name taken from a string keeps its case; only the leading '*' is dropped.
  EXPECT_STREQ(name, "FromVar");
  host.SetText("\"*a\" + \"b\"");
  ASSERT_TRUE(host.Try([&] { ParseLabelArg(name); }));
  // The operand is a full string expression: "*a" + "b" gives "ab".
  EXPECT_STREQ(name, "ab");
}

TEST(LabelArgTest, OtherFormsAreErrors) {
  InterpreterHost host;
  char name[256];
  host.SetText("\"abc\"");
  // A string not starting with '*' is a runtime error.
  EXPECT_FALSE(host.Try([&] { ParseLabelArg(name); }));
  EXPECT_EQ(host.ErrorCaption(), Sjis("実行時エラー"));
  EXPECT_EQ(host.ErrorMessage(),
            Sjis("ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。"));
  host.SetText("start");
  EXPECT_FALSE(host.Try([&] { ParseLabelArg(name); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("ラベル名が来るべきところにラベル名が来ませんでした。"));
}

TEST(ClampTest, IntlimitBoundsApplyOnlyWhereTheUpperBoundIsSet) {
  InterpreterHost host;
  SetIntLimit(3, 0, 10);
  SetIntLimit(5, 0, 10);
  // Setting variable 5 again with -1, -1 leaves it unclamped, like variable 4, which was never
  // set.
  SetIntLimit(5, -1, -1);
  variables.numVars[3] = 15;
  variables.numVars[5] = 15;
  variables.numVars[4] = 15;
  ClampAllNumVars();
  EXPECT_EQ(variables.numVars[3], 10);
  EXPECT_EQ(variables.numVars[4], 15);
  EXPECT_EQ(variables.numVars[5], 15);
  variables.numVars[3] = -2;
  ClampAllNumVars();
  // The lower bound applies too: -2 becomes 0.
  EXPECT_EQ(variables.numVars[3], 0);
}

TEST(DebugLinesTest, VariableAccessesReachTheDebugWindowWhenItIsOpen) {
  InterpreterHost host;
  variables.numVars[0] = 7;
  variables.numVars[7] = 42;
  variables.strVars[2].Assign("s");
  ReadNumber(host, "%%0");
  // Nothing is logged while debugMode is off.
  EXPECT_TRUE(hostRecord.debugLines.empty());
  *interpreterSeams.debugMode = 1;
  ReadNumber(host, "%%0");
  ReadNumber(host, "[3]");
  ReadString(host, "$2");
  // %%0 logs two accesses, inner first; a bracket expression logs its value, and a string access
  // logs the quoted text.
  EXPECT_EQ(hostRecord.debugLines,
            (std::vector<std::string>{Sjis("数字変数%0へアクセス：値7"), Sjis("数字変数%7へアクセス：値42"),
                                      Sjis("[]内の式の値3"), Sjis("文字列変数$2へアクセス：値\"s\"")}));
}

}  // namespace
}  // namespace interpreter_test
