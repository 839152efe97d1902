// Read marks: the bit of each statement offset, the block's size, skip mode
// ending at unread text, and kidoku.dat kept across runs.
#include <string>

#include <gtest/gtest.h>

#include "core/input_flags.h"
#include "persist/read_marks.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using test_support::GameFolder;
using test_support::ScopedGameFolder;

TEST(ReadMarksTest, TestComesBeforeTheMarkAndEndsSkipOverUnreadStatements) {
  ScopedGameFolder folder;
  InitReadFlags(1007);
  EXPECT_EQ(readFlags.ByteCount(), 125);
  skipReadOnly = 1;
  inputFlags.skipMode = 1;
  MarkScriptRead(13);
  EXPECT_EQ(inputFlags.skipMode, 0);  // its first run counts as unread
  EXPECT_EQ(readFlags.bits[1], 0x20);
  inputFlags.skipMode = 1;
  MarkScriptRead(13);
  EXPECT_EQ(inputFlags.skipMode, 1);
  // Offsets past the block never count as read.
  MarkScriptRead(1001);
  MarkScriptRead(1001);
  EXPECT_EQ(inputFlags.skipMode, 0);
  EXPECT_EQ(TestReadFlag(1001), 0);
  skipReadOnly = 0;
  inputFlags.skipMode = 1;
  MarkScriptRead(20);
  EXPECT_EQ(inputFlags.skipMode, 1);
  readFlags.bits.clear();
  inputFlags.skipMode = 0;
  skipReadOnly = 1;
}

TEST(ReadMarksTest, MarksPersistAcrossRunsOnlyWithKidokuskip) {
  GameFolder game;
  const std::string script = "*define\nkidokuskip\ngame\n*start\nmov %1,1\nend\nmov %2,2\n";
  game.Write("0.txt", test_support::ShiftJisScript(script));
  // The engine reads the text with LF line ends, and each of the 100
  // numbered files adds one line feed.
  const std::string bytes = script + std::string(100, '\n');
  test_support::HeadlessOptions options;
  options.screenshot = false;
  ASSERT_EQ(test_support::RunHeadless(game.Path(), options).exitStatus, 0);
  const std::string marks = game.Read("kidoku.dat");
  ASSERT_EQ(marks.size(), bytes.size() / 8);
  auto marked = [&](const std::string& text) {
    const size_t at = bytes.find(text);
    return (static_cast<unsigned char>(marks[at / 8]) >> (at % 8)) & 1;
  };
  EXPECT_EQ(marked("mov %1,1"), 1);
  EXPECT_EQ(marked("end"), 1);
  EXPECT_EQ(marked("mov %2,2"), 0);

  GameFolder plain;
  plain.Write("0.txt", test_support::ShiftJisScript(game_script::Game("kidokumode 1")));
  ASSERT_EQ(test_support::RunHeadless(plain.Path(), options).exitStatus, 0);
  EXPECT_FALSE(plain.Exists("kidoku.dat"));
}

}  // namespace
