// BuildLabelTable and JumpToLabel: where labels are found, where execution
// continues, duplicates, the full table and the label log.
#include "interpreter/labels.h"

#include <gtest/gtest.h>

#include "tests/interpreter/interpreter_host.h"

namespace interpreter_test {
namespace {

TEST(LabelsTest, LabelsAreFoundAtLineHeadsAndContinueBehindThemselves) {
  InterpreterHost host;
  // "x *notalabel" is no label because '*' is not at the line head. Leading blanks are allowed,
  // two labels may share a line, and names are stored lowercased.
  const std::string text = "*Alone\nx *notalabel\n  *withcomment ;c\n*a *b\n";
  ASSERT_TRUE(host.SetScript(text));
  ASSERT_EQ(labels.labelCount, 4);
  EXPECT_STREQ(labels.labelTable[0].name.c_str(), "alone");
  EXPECT_EQ(labels.labelTable[0].offset, 7);  // the next line
  EXPECT_STREQ(labels.labelTable[1].name.c_str(), "withcomment");
  // The offset points past the name and its blank, at the comment.
  EXPECT_EQ(text.substr(labels.labelTable[1].offset), ";c\n*a *b\n");
  EXPECT_STREQ(labels.labelTable[2].name.c_str(), "a");
  EXPECT_STREQ(labels.labelTable[3].name.c_str(), "b");
}

TEST(LabelsTest, NamesDifferingOnlyInCaseAreDuplicates) {
  InterpreterHost host;
  // Names are folded to lowercase, so *Start and *START collide, and the message shows the folded
  // name.
  EXPECT_FALSE(host.SetScript("*Start\n*START\n"));
  EXPECT_EQ(host.ErrorCaption(), Sjis("エラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("ラベル*startの多重定義です。"));
}

TEST(LabelsTest, TheTenThousandAndFirstLabelReportsTheFullTable) {
  InterpreterHost host;
  std::string text;
  // Adds kLabelCapacity + 1 labels; the last add fails and the table stays at kLabelCapacity.
  for (int i = 0; i <= kLabelCapacity; ++i) text += "*l" + std::to_string(i) + "\n";
  EXPECT_FALSE(host.SetScript(text));
  EXPECT_EQ(host.ErrorMessage(), Sjis("ラベルが5000を超えました。"));
  EXPECT_EQ(labels.labelCount, kLabelCapacity);
}

TEST(LabelsTest, JumpMovesTheCursorAndLogsTheLabel) {
  InterpreterHost host;
  ASSERT_TRUE(host.SetScript("a\n*Target\nb\n"));
  // The lookup folds case, so "TARGET" finds *Target.
  ASSERT_TRUE(host.Try([] { JumpToLabel("TARGET"); }));
  // 2 bytes of "a\n" plus 8 of "*Target\n" give 10, the start of "b".
  EXPECT_EQ(script.scriptPos, 10);
  EXPECT_EQ(HasStringLogEntry(nameLogs.labelLog, "target"), 1);
  // The log matches on the folded name but keeps the spelling the jump used.
  EXPECT_STREQ(nameLogs.labelLog.names[0].c_str(), "TARGET");
}

TEST(LabelsTest, JumpToAnUnknownLabelNamesItInTheCallersSpelling) {
  InterpreterHost host;
  ASSERT_TRUE(host.SetScript("*a\n"));
  EXPECT_FALSE(host.Try([] { JumpToLabel("NoSuch"); }));
  EXPECT_EQ(host.ErrorCaption(), Sjis("ラベルエラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("ラベル*NoSuchは存在しません"));
}

TEST(StringLogTest, NamesAreFoldedAndStoredOnce) {
  InterpreterHost host;
  AddStringLogEntry(nameLogs.fileLog, "bg/a.bmp");
  // Lookups fold case and treat '/' and '\' alike, so the second add finds the first and the count
  // stays at 1.
  AddStringLogEntry(nameLogs.fileLog, "BG\\A.BMP");
  EXPECT_EQ(nameLogs.fileLog.count, 1);
  EXPECT_STREQ(nameLogs.fileLog.names[0].c_str(), "BG\\A.BMP");
  EXPECT_EQ(HasStringLogEntry(nameLogs.fileLog, "Bg/A.bmp"), 1);
  EXPECT_EQ(HasStringLogEntry(nameLogs.fileLog, "bg/b.bmp"), 0);
  nameLogs.fileLog.count = kStringLogCapacity;
  // At capacity the add is dropped without an error.
  AddStringLogEntry(nameLogs.fileLog, "more");
  EXPECT_EQ(nameLogs.fileLog.count, kStringLogCapacity);
}

TEST(StringLogTest, LookupsFollowALogEmptiedAndRefilled) {
  InterpreterHost host;
  AddStringLogEntry(nameLogs.labelLog, "old");
  EXPECT_EQ(HasStringLogEntry(nameLogs.labelLog, "old"), 1);
  ClearStringLog(nameLogs.labelLog);
  EXPECT_EQ(HasStringLogEntry(nameLogs.labelLog, "old"), 0);
  // Writing an entry and its count directly must be enough for lookups to find it.
  nameLogs.labelLog.names[0].Assign("NEW");  // as the log file is read back
  nameLogs.labelLog.count = 1;
  EXPECT_EQ(HasStringLogEntry(nameLogs.labelLog, "new"), 1);
  EXPECT_EQ(HasStringLogEntry(nameLogs.labelLog, "old"), 0);
}

TEST(LabelsTest, ANewTableForgetsTheLabelsOfTheLastScript) {
  InterpreterHost host;
  ASSERT_TRUE(host.SetScript("*first\n*second\n"));
  ASSERT_TRUE(host.Try([] { JumpToLabel("second"); }));
  ASSERT_TRUE(host.SetScript("*other\n"));
  // The new table no longer holds *second.
  EXPECT_FALSE(host.Try([] { JumpToLabel("second"); }));
  ASSERT_TRUE(host.Try([] { JumpToLabel("other"); }));
  // "*other\n" is 7 bytes, so execution continues at offset 7.
  EXPECT_EQ(script.scriptPos, 7);
}

// A goto read before jumps and logs as the first time, also after the log
// was emptied and after a new script moved its label.
TEST(LabelsTest, AJumpSiteReadBeforeStillLogsAndFollowsANewScript) {
  InterpreterHost host;
  ASSERT_TRUE(host.SetScript("goto *b\n*b\nx\n"));
  auto jump = [&host] {
    // Offset 5 is the "*b" operand right after "goto ".
    script.scriptPos = 5;
    EXPECT_TRUE(host.Try([] { JumpToLabelOperand(); }));
  };
  jump();
  jump();
  // 8 bytes of "goto *b\n" plus 3 of "*b\n" give 11.
  EXPECT_EQ(script.scriptPos, 11);
  ClearStringLog(nameLogs.labelLog);
  jump();
  EXPECT_EQ(HasStringLogEntry(nameLogs.labelLog, "b"), 1);
  ASSERT_TRUE(host.SetScript("goto *b\n*a\n*b\ny\n"));
  jump();
  // In the new script *b moved: 8 + 3 + 3 = 14.
  EXPECT_EQ(script.scriptPos, 14);
  ASSERT_TRUE(host.SetScript("goto *c\n*b\n"));
  script.scriptPos = 5;
  EXPECT_FALSE(host.Try([] { JumpToLabelOperand(); }));
  EXPECT_EQ(host.ErrorMessage(), Sjis("ラベル*cは存在しません"));
}

}  // namespace
}  // namespace interpreter_test
