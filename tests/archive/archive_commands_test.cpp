// The archive commands in a define block: archives on with their lead
// lengths, the two folders with one trailing backslash removed, arc rows.
#include <gtest/gtest.h>

#include "archive/archive_index.h"
#include "archive/archive_settings.h"
#include "archive/extraction.h"
#include "core/main_window.h"
#include "tests/interpreter/interpreter_host.h"

extern const CommandBindings archiveCommands;

namespace {

using interpreter_test::InterpreterHost;
using interpreter_test::Sjis;

class ArchiveCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    for (const CommandBinding& b : archiveCommands) BindCommandHandler(b.name, b.handler);
    BindCommandHandler("game", [] { defineEnded = 1; });
  }
  void TearDown() override {
    Reset();
    processExitStatus = 0;  // reported errors set the failure exit status
  }
  static void Reset() {
    archivesOn = 0;
    archiveHeaderSkip[0] = archiveHeaderSkip[1] = 0;
    archiveDir.clear();
    archiveDir2.clear();
    ClearExtractorRows();
  }
  bool RunDefine(const std::string& body) {
    EXPECT_TRUE(host.SetScript("*define\n" + body + "\ngame\n")) << host.ErrorMessage();
    return host.Run(1);
  }
  InterpreterHost host;
};

TEST_F(ArchiveCommands, LeadLengthsOfOmaOm2Om3) {
  struct Case {
    const char* commands;
    int lead;
  };
  for (Case c : {Case{"oma", 0}, Case{"om2", 1}, Case{"om3", 2}, Case{"om2:om3", 3}}) {
    Reset();
    ASSERT_TRUE(RunDefine(c.commands)) << host.ErrorMessage();
    EXPECT_EQ(archivesOn, 1) << c.commands;
    EXPECT_EQ(ArchiveLeadLength(), c.lead) << c.commands;
  }
}

TEST_F(ArchiveCommands, FoldersLoseOneTrailingBackslash) {
  ASSERT_TRUE(RunDefine("omadir \"data\\\\\"\naddomadir \"more\\\"+\"x\"\n")) << host.ErrorMessage();
  EXPECT_EQ(archiveDir, "data\\");
  EXPECT_EQ(archiveDir2, "more\\x");
  // The second byte of a double-byte character may be 0x5C: it is kept.
  const std::string kanji = Sjis("表");
  ASSERT_EQ(kanji[1], '\\');
  ASSERT_TRUE(RunDefine("omadir \"d" + kanji + "\""));
  EXPECT_EQ(archiveDir, "d" + kanji);
  const std::string longFolder(400, 'f');
  ASSERT_TRUE(RunDefine("addomadir \"" + longFolder + "\\\""));
  EXPECT_EQ(archiveDir2, longFolder) << "long folders are kept whole";
}

TEST_F(ArchiveCommands, ArcRowsAreLowerCased) {
  ASSERT_TRUE(RunDefine("arc \"Data\\Voice.PAK|PakFetch.DLL\""));
  ASSERT_EQ(extractorCount, 1);
  EXPECT_EQ(extractorPlugins[0], "data\\voice.pak|pakfetch.dll");
}

}  // namespace
