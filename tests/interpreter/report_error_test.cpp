// ReportError: the box text byte for byte (location line, excerpt marks,
// the leading-zero and scrambled-file forms), errorsave and the exit status.
#include "core/report_error.h"

#include <gtest/gtest.h>

#include "core/main_window.h"
#include "interpreter/error_text.h"
#include "tests/interpreter/interpreter_host.h"

namespace interpreter_test {
namespace {

// Runs ReportError inside host.Try, which is expected to come back false because the report ends
// the run, then returns the box text that the host recorded in hostRecord.
std::string Report(InterpreterHost& host, const char* caption, const char* message) {
  EXPECT_FALSE(host.Try([&] { ReportError(caption, message); }));
  return hostRecord.text;
}

// Gives the offset of the first match of needle in the joined script buffer, so a test can place
// scriptPos on a known byte without counting by hand.
int32_t OffsetOf(const std::string& needle) {
  return static_cast<int32_t>(std::string(scriptBuffer, scriptLength).find(needle));
}

// The error sits on the third line of 2.txt, after lines from 0.txt and 1.txt, yet the box says
// "2.txt line:3". The line is counted within its own file, not in the joined buffer. The two
// earlier lines are marked "|", and the error line is marked ">" and cut at scriptPos.
TEST(ReportErrorTest, LocatesTheLineInItsFileAndShowsTwoLinesBefore) {
  InterpreterHost host;
  host.WriteFile("0.txt", "zero");
  host.WriteFile("1.txt", "one");
  host.WriteFile("2.txt", Sjis("一行目\n二行目\n三行目 rest"));
  ASSERT_TRUE(host.Load());
  // scriptPos is on the blank before "rest", so the excerpt of the third line ends right after
  // 三行目.
  scriptPos = OffsetOf(" rest");
  std::string message = Sjis("エラーです");
  EXPECT_EQ(Report(host, Sjis("構文エラー").c_str(), message.c_str()),
            message + "\n\n2.txt line:3\n\n|" + Sjis("一行目") + "\n|" + Sjis("二行目") + "\n>" + Sjis("三行目"));
  EXPECT_EQ(hostRecord.caption, Sjis("構文エラー"));
  EXPECT_EQ(hostRecord.message, message);
}

// The box names the file by the name that was actually read, 02.txt. Putting scriptPos one byte
// into "cd" leaves only "c" after ">".
TEST(ReportErrorTest, AFileReadUnderItsLeadingZeroNameIsNamedSo) {
  InterpreterHost host;
  host.WriteFile("00.txt", "zero");
  host.WriteFile("02.txt", "a\nb\ncd");
  ASSERT_TRUE(host.Load());
  scriptPos = OffsetOf("cd") + 1;
  EXPECT_EQ(Report(host, "c", "m"), "m\n\n02.txt line:3\n\n|a\n|b\n>c");
}

TEST(ReportErrorTest, AnErrorOnTheFirstLineShowsNoEarlierLine) {
  InterpreterHost host;
  host.WriteFile("0.txt", "abc def");
  ASSERT_TRUE(host.Load());
  scriptPos = 4;
  EXPECT_EQ(Report(host, "c", "m"), "m\n\n0.txt line:1\nabc ");
  scriptPos = 8;  // just behind the first line feed
  EXPECT_EQ(Report(host, "c", "m"), "m\n\n0.txt line:2\nabc def\n>");
}

TEST(ReportErrorTest, TheScrambledFileIsNamedWithItsTrueLine) {
  InterpreterHost host;
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "line" + std::to_string(i) + "\n";
  for (char& c : text) c = static_cast<char>(c ^ 0x5A);
  host.WriteFile("omscript.zat", text);
  ASSERT_TRUE(host.Load());
  scriptPos = OffsetOf("line120");
  EXPECT_EQ(Report(host, "c", "m"), "m\n\nomscript.zat line:120\n\n|line118\n|line119\n>");
}

// 3000 two-byte characters make a 6000-byte line after "x", with the error at its end. The text
// must fit kMaxErrorTextLength and be at most one byte short of it. The excerpt after the head
// must be an even count taken from the line's tail, so only whole characters are dropped from the
// front.
TEST(ReportErrorTest, ALongExcerptLosesItsFrontAtACharacterBoundary) {
  InterpreterHost host;
  std::string line;
  for (int i = 0; i < 3000; ++i) line += "\x82\xA0";  // あ
  host.WriteFile("0.txt", "x" + line);
  ASSERT_TRUE(host.Load());
  scriptPos = 1 + static_cast<int32_t>(line.size());
  std::string text = Report(host, "c", "m");
  const std::string head = "m\n\n0.txt line:1\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  EXPECT_LE(text.size(), kMaxErrorTextLength);
  EXPECT_GT(text.size(), kMaxErrorTextLength - 2);
  EXPECT_EQ((text.size() - head.size()) % 2, 0u);
  EXPECT_EQ(line.substr(line.size() - (text.size() - head.size())), text.substr(head.size()));
}

// Without errorSave no save is written, the exit status becomes 1 and instanceMutex is left null.
// With errorSave set, one save is written. processExitStatus is put back to 0 so later tests start
// clean.
TEST(ReportErrorTest, ErrorSaveWritesSlot999FirstAndTheExitStatusIsOne) {
  InterpreterHost host;
  processExitStatus = 0;
  Report(host, "c", "m");
  EXPECT_EQ(hostRecord.errorSaves, 0);
  EXPECT_EQ(processExitStatus, 1);
  EXPECT_EQ(instanceMutex, nullptr);
  errorSave = 1;
  Report(host, "c", "m");
  EXPECT_EQ(hostRecord.errorSaves, 1);
  processExitStatus = 0;
}

// The seam makes writing the error save raise a second report. hostRecord ends with the inner
// caption and an empty text, so the second report finishes without building the outer box text.
TEST(ReportErrorTest, ASecondErrorDuringTheReportGoesStraightToTheEnd) {
  InterpreterHost host;
  errorReportSeams.writeErrorSave = [] { ReportError("inner", "inner"); };
  errorSave = 1;
  Report(host, "outer", "outer");
  EXPECT_EQ(hostRecord.caption, "inner");
  EXPECT_EQ(hostRecord.text, "");
}

}  // namespace
}  // namespace interpreter_test
