// The slot commands as a script sees them: savegame2's text and getsavestr,
// savetime and savetime2, savefileexist, saves before any save point, the
// error save, saveoff, and the operand errors byte for byte.
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/persist/save_layout_reader.h"
#include "tests/persist/play_script.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using game_script::Game;
using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

using persist_test::Play;

// Slot 3 starts empty, so savefileexist and savetime run before any file exists. Then savegame2
// writes the slot with text, and savegame rewrites it without text. After getsavestr, getret gives
// 0 only when text was found. %3 and %4 are preset to 77 and 66 to show which outputs the
// empty-slot savetime leaves alone.
TEST(SaveCommandsTest, SlotQueriesFollowTheFilesOfTheSlot) {
  GameFolder game;
  const HeadlessResult r = Play(game, Game(
      "mov %3,77 : mov %4,66\n"
      "savefileexist %1,3\n"
      "savetime 3,%2,%3,%4,%5\n"
      "savegame2 3,\"chapter one\"\n"
      "getsavestr $6,3 : getret %7\n"
      "savefileexist %8,3\n"
      "savetime2 3,%10,%11,%12,%13,%14\n"
      "savegame 3\n"
      "getsavestr $15,3 : getret %16\n"
      "getsavestr $17,4 : getret %18"));
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  EXPECT_EQ(r.Variable("%1"), "0");
  // An empty slot sets only the month.
  EXPECT_EQ(r.Variable("%2"), "0");
  EXPECT_EQ(r.Variable("%3"), "77");
  EXPECT_EQ(r.Variable("%4"), "66");
  EXPECT_EQ(r.Variable("$6"), "chapter one");
  EXPECT_EQ(r.Variable("%7"), "0");
  EXPECT_EQ(r.Variable("%8"), "1");
  // savegame after savegame2 drops the text.
  EXPECT_EQ(r.Variable("$15"), "");
  EXPECT_EQ(r.Variable("%16"), "1");
  // Slot 4 is never written, so getsavestr there fails with getret 1, like the slot-3 read after
  // plain savegame.
  EXPECT_EQ(r.Variable("%18"), "1");

  // The expected date comes from the final save3.dat's modification time, taken through stat and
  // converted to local time by localtime_r. %14, the sixth operand of savetime2, is not compared.
  struct stat st;
  ASSERT_EQ(stat(game.PathOf("save3.dat").c_str(), &st), 0);
  std::tm local;
  localtime_r(&st.st_mtime, &local);
  EXPECT_EQ(r.Variable("%10"), std::to_string(local.tm_year));  // years since 1900
  EXPECT_EQ(r.Variable("%11"), std::to_string(local.tm_mon + 1));
  EXPECT_EQ(r.Variable("%12"), std::to_string(local.tm_mday));
  EXPECT_EQ(r.Variable("%13"), std::to_string(local.tm_hour));
}

// Each case writes save5.dat raw; `block` is a little-endian int32 of 1. The cases show the text
// is taken between the last two quotes when a '*' follows them. With one quote, no quote, no '*'
// or no leading block, $1 becomes empty and getret gives 1.
TEST(SaveCommandsTest, GetsavestrReadsOnlyAfterTheLastQuote) {
  GameFolder game;
  const std::string block = "\x01\x00\x00\x00";
  struct Case {
    std::string file;
    const char* text;
    const char* getret;
  } cases[] = {
      {block + "\"say \"hi\"*", "hi", "0"},
      {block + "\"\"*", "", "0"},
      {"*", "", "1"},
      {"\"*", "", "1"},
      {block + "no quote*", "", "1"},
      {block + "\"open\"", "", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    game.Write("save5.dat", c.file);
    // $1 is set to "x" first, so an expected empty string proves that getsavestr itself cleared
    // it.
    const HeadlessResult r = Play(game, Game("mov $1,\"x\" : getsavestr $1,5 : getret %2"));
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_EQ(r.Variable("$1"), c.text);
    EXPECT_EQ(r.Variable("%2"), c.getret);
  }
}

// savegame in the define block runs before any save point. Its getret of 1 is kept in %250 and
// read back in *start, and no slot file appears.
TEST(SaveCommandsTest, NothingIsSavedBeforeTheFirstSavePoint) {
  GameFolder game;
  const HeadlessResult r = Play(game, Game("mov %1,%250", "", "savegame 1 : getret %250\n"));
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  EXPECT_EQ(r.Variable("%1"), "1");
  EXPECT_FALSE(game.Exists("save1.dat"));
}

// Past the file-size limit (ulimit -f) a save fails as on a full disk: the
// engine is not killed, getret gives 1, no temporary file stays behind.
TEST(SaveCommandsTest, ASaveBeyondTheFileSizeLimitFails) {
  GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(Game("savegame 1 : getret %1")));
  HeadlessOptions options;
  options.screenshot = false;
  // The save block is tens of kilobytes, so a 4096-byte limit makes the write of slot 1 fail.
  options.fileSizeLimit = 4096;
  const HeadlessResult r = test_support::RunHeadless(game.Path(), options);
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  EXPECT_EQ(r.Variable("%1"), "1");
  // No entry whose name holds "save1" may remain, whether a finished slot or a temporary file.
  for (const auto& entry : std::filesystem::directory_iterator(game.Path()))
    EXPECT_EQ(entry.path().filename().string().find("save1"), std::string::npos) << entry.path();
}

TEST(SaveCommandsTest, SaveoffKeepsTheLastSavePointAndErrorsaveWritesSlot999) {
  GameFolder game;
  const HeadlessResult r = Play(game, Game("mov %1,5\nsaveoff\nmov %1,6\ngoto *nowhere", "", "errorsave\n"));
  EXPECT_EQ(r.exitStatus, 1);
  ASSERT_TRUE(game.Exists("save999.dat"));
  const save_layout::SaveFile f = save_layout::Parse(game.Read("save999.dat"));
  EXPECT_EQ(f.numVars[1], 5);
  EXPECT_EQ(f.line, 5);  // the saveoff line
}

// savetime and savetime2 are reported under the names savedate and savedate2. Only the
// savefileexist error uses the caption エラー; the others use 構文エラー.
TEST(SaveCommandsTest, OperandErrorsNameTheCommandAndTheOperand) {
  game_script::ExpectErrors({
      {"savetime 1,%1,2,%3,%4", "構文エラー", "savedateの第三引数は数字変数です。", 4},
      {"savetime 1,%1,%2,%3,4", "構文エラー", "savedateの第五引数は数字変数です。", 4},
      {"savetime2 1,%1,%2,%3,%4,5", "構文エラー", "savedate2の第六引数は数字変数です。", 4},
      {"savetime2 1,1,%2,%3,%4,%5", "構文エラー", "savedate2の第二引数は数字変数です。", 4},
      {"savefileexist 1,1", "エラー", "savefileexistの第一引数は数字変数です。", 4},
      {"getsavestr %1,1", "構文エラー", "getsavestrの第一引数は文字変数です。", 4},
  });
}

}  // namespace
