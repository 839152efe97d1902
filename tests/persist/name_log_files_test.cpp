// The name-log files: their exact bytes, names read back in order (the byte
// that scrambles to NUL included), damaged files, and the logs across runs.
#include <string>

#include <gtest/gtest.h>

#include "interpreter/string_log.h"
#include "persist/name_log_files.h"
#include "tests/graphics/bmp_fixture.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using test_support::GameFolder;

std::string Scrambled(const std::string& name) {
  std::string out;
  for (char c : name) out += static_cast<char>(c ^ 0x3F);
  return "\"" + out + "\"";
}

TEST(NameLogFilesTest, NamesRoundTripInOrderWithEveryByte) {
  StringLog& log = *new StringLog;  // large; kept off the stack
  ClearStringLog(log);
  for (const char* name : {"BG\\SKY.BMP", "WHY?.BMP", "START"}) AddStringLogEntry(log, name);
  const std::string bytes = EncodeStringLog(log);
  EXPECT_EQ(bytes, "3\n" + Scrambled("BG\\SKY.BMP") + Scrambled("WHY?.BMP") + Scrambled("START"));
  ClearStringLog(log);
  AddStringLogEntry(log, "OTHER");
  DecodeStringLog(bytes, log);
  ASSERT_EQ(log.count, 3);
  EXPECT_STREQ(log.names[1].c_str(), "WHY?.BMP");
  EXPECT_EQ(HasStringLogEntry(log, "bg/sky.bmp"), 1);
  EXPECT_EQ(HasStringLogEntry(log, "OTHER"), 0);
  delete &log;
}

TEST(NameLogFilesTest, ADamagedFileKeepsTheNamesBeforeTheDamage) {
  StringLog& log = *new StringLog;
  const std::string a = Scrambled("A"), b = Scrambled("B");
  struct Case {
    std::string bytes;
    int32_t count;
  } cases[] = {
      {"2\n" + a + b, 2},
      {"5\n" + a + b, 2},                      // fewer names than counted
      {"99999\n" + a, 1},                      // a count above the table
      {"2\n" + a + "X" + b, 1},                // an entry without its quotes
      {"2\n" + a + "\"\x7E", 1},               // the file ends inside an entry
      {"2\n" + a + "\"\x3F\"", 1},             // a byte that unscrambles to NUL
      {"\n" + a, -1},                          // no count: the log is kept
      {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ClearStringLog(log);
    AddStringLogEntry(log, "KEPT");
    DecodeStringLog(c.bytes, log);
    if (c.count < 0) {
      EXPECT_EQ(log.count, 1);
      EXPECT_STREQ(log.names[0].c_str(), "KEPT");
    } else {
      EXPECT_EQ(log.count, c.count);
      EXPECT_STREQ(log.names[0].c_str(), "A");
    }
  }
  delete &log;
}

TEST(NameLogFilesTest, LabelAndFileLogsAreKeptBetweenRuns) {
  GameFolder game;
  game.Write("sky.bmp", bmp_fixture::Solid(640, 480, bmp_fixture::kBlue));
  game.Write("0.txt", test_support::ShiftJisScript(game_script::Game(
                          "if %250==0 gosub *seen : bg \"sky.bmp\",1 : mov %250,1\n"
                          "if lchk *seen mov %1,1\n"
                          "if fchk \"SKY.bmp\" mov %2,1",
                          "*seen\nreturn\n", "labellog\nfilelog\nglobalon\n")));
  test_support::HeadlessOptions options;
  options.screenshot = false;
  options.maxMs = 5000;
  const test_support::HeadlessResult first = test_support::RunHeadless(game.Path(), options);
  ASSERT_TRUE(game.Exists("Ombrllog.dat")) << first.output;
  const std::string labels = game.Read("Ombrllog.dat");
  EXPECT_NE(labels.find(Scrambled("SEEN")), std::string::npos);
  EXPECT_NE(game.Read("Ombrflog.dat").find(Scrambled("SKY.BMP")), std::string::npos);
  // The second run passes neither, yet finds both in the logs it read.
  const test_support::HeadlessResult second = test_support::RunHeadless(game.Path(), options);
  EXPECT_EQ(second.Variable("%1"), "1");
  EXPECT_EQ(second.Variable("%2"), "1");
}

}  // namespace
