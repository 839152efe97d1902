// The cursor readers: commas, command names, HTML colours and the
// (line, colon) resume positions.
#include <gtest/gtest.h>

#include <cstring>

#include "interpreter/script_buffer.h"
#include "tests/interpreter/interpreter_host.h"

namespace interpreter_test {
namespace {

// Blanks and tabs are skipped on both sides of the comma. The byte after them ('x') is returned
// and scriptPos is left on it. A line feed is not a blank, so "\n,x" fails with the syntax-error
// caption.
TEST(ScriptCursorTest, ExpectCommaTakesBlanksOnBothSides) {
  InterpreterHost host;
  host.SetText(" \t,  x");
  int next = 0;
  ASSERT_TRUE(host.Try([&] { next = ExpectComma(); }));
  EXPECT_EQ(next, 'x');
  EXPECT_STREQ(script.scriptBuffer + script.scriptPos, "x");
  host.SetText("\n,x");
  EXPECT_FALSE(host.Try([] { ExpectComma(); }));
  EXPECT_EQ(host.ErrorCaption(), Sjis("構文エラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("コンマが必要なところにコンマが有りません。"));
}

// Unlike ExpectComma, this passes over line feeds as well as blanks and tabs, so the first byte
// found is 'x'.
TEST(ScriptCursorTest, PeekNextNonBlankStepsOverLineFeeds) {
  InterpreterHost host;
  host.SetText(" \n\t\n x");
  EXPECT_EQ(PeekNextNonBlank(), 'x');
}

// One case: the script text, the name ReadCommandName should produce, and the text expected to
// remain at scriptPos afterwards.
struct NameCase {
  const char* script;
  const char* name;
  const char* rest;
};

class CommandNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(CommandNameTest, ReadsALowerCasedName) {
  InterpreterHost host;
  host.SetText(GetParam().script);
  char name[256];
  ASSERT_TRUE(host.Try([&] { ReadCommandName(name); }));
  EXPECT_STREQ(name, GetParam().name);
  EXPECT_STREQ(script.scriptBuffer + script.scriptPos, GetParam().rest);
}

// Leading blanks are skipped, capitals are lowered, and digits and '_' are kept after the first
// byte, with trailing blanks skipped up to "%1". A leading digit gives an empty name and no
// movement. The lead byte 0x83 ends the name, and a line feed is left in place.
INSTANTIATE_TEST_SUITE_P(Cases, CommandNameTest,
                         ::testing::Values(NameCase{"  MoV10_x  %1", "mov10_x", "%1"}, NameCase{"9abc", "", "9abc"},
                                           NameCase{"_print,", "_print", ","}, NameCase{"a\x83" "A", "a", "\x83" "A"},
                                           NameCase{"end\nx", "end", "\nx"}));

// The name buffer holds 256 bytes; 254 letters are accepted. 255 letters give the command-error
// caption, and the message has the first 254 letters appended.
TEST(ScriptCursorTest, NamesLongerThan254BytesAreErrors) {
  InterpreterHost host;
  char name[256];
  host.SetText(std::string(254, 'a') + " ");
  ASSERT_TRUE(host.Try([&] { ReadCommandName(name); }));
  EXPECT_EQ(std::strlen(name), 254u);
  host.SetText(std::string(255, 'a'));
  EXPECT_FALSE(host.Try([&] { ReadCommandName(name); }));
  EXPECT_EQ(host.ErrorCaption(), Sjis("命令エラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("長すぎるトークンです:") + std::string(254, 'a'));
}

// Six hex digits in either case are read, with the first pair as the highest byte. A ',' in the
// sixth place is rejected with the colour-format message.
TEST(ScriptCursorTest, HtmlColorPutsRedInTheHighByte) {
  InterpreterHost host;
  int32_t color = 0;
  ASSERT_TRUE(host.Try([&] { color = ParseHtmlColor("FF0080"); }));
  EXPECT_EQ(color, 0xFF0080);
  ASSERT_TRUE(host.Try([&] { color = ParseHtmlColor("75fe1b"); }));
  EXPECT_EQ(color, 0x75FE1B);
  EXPECT_FALSE(host.Try([] { ParseHtmlColor("75fe1,"); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"));
}

TEST(ScriptCursorTest, LineAndColonRoundTrip) {
  InterpreterHost host;
  host.SetText("a:b\nc:d:e\nf");
  int32_t lines = 0, colons = 0;
  GetScriptLineAndColon(7, &lines, &colons);  // the second ':' of line 2 counts itself
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(colons, 2);
  ASSERT_TRUE(host.Try([] { SeekScriptLineAndColon(1, 2); }));
  EXPECT_EQ(script.scriptPos, 8);
  GetScriptLineAndColon(10, &lines, &colons);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(colons, 0);
}

TEST(ScriptCursorTest, SeekingPastTheLinesOrColonsReportsBrokenSaveData) {
  InterpreterHost host;
  host.SetText("a:b\nc");
  EXPECT_FALSE(host.Try([] { SeekScriptLineAndColon(2, 0); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("セーブデータが壊れています。"));
  EXPECT_FALSE(host.Try([] { SeekScriptLineAndColon(0, 2); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("セーブデータが壊れています。"));
}

}  // namespace
}  // namespace interpreter_test
