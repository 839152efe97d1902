// Script errors through the whole engine (ombrel-headless): the box a player
// sees, byte for byte, and the non-zero exit status after it.
#include <gtest/gtest.h>

#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

struct ErrorRunCase {
  const char* fileName;
  std::string bytes;    // the file's contents
  const char* caption;  // UTF-8
  const char* text;     // UTF-8: the whole box text, or its start
  bool wholeText;
};

class ErrorBoxesEndToEndTest : public ::testing::TestWithParam<ErrorRunCase> {};

TEST_P(ErrorBoxesEndToEndTest, ShowsTheLocatedErrorAndEndsWithStatusOne) {
  const ErrorRunCase& c = GetParam();
  test_support::GameFolder game;
  game.Write(c.fileName, c.bytes);
  test_support::HeadlessOptions options;
  options.maxMs = 10000;
  options.screenshot = false;
  test_support::HeadlessResult result = test_support::RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 1);
  ASSERT_EQ(result.boxes.size(), 1u);
  EXPECT_EQ(result.boxes[0].caption, c.caption);
  const std::string expected = c.text;
  EXPECT_EQ(c.wholeText ? result.boxes[0].text : result.boxes[0].text.substr(0, expected.size()), expected);
}

std::string Scrambled(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorBoxesEndToEndTest,
    ::testing::Values(
        ErrorRunCase{"0.txt", test_support::ShiftJisScript("*define\ngame\n*start\nzzz 1\n"), "構文エラー",
                     "不正な命令\"zzz\"です。\n\n0.txt line:4\n\n|game\n|*start\n>zzz ", true},
        ErrorRunCase{"00.txt", test_support::ShiftJisScript("*start\n"), "ラベルエラー",
                     "ラベル*defineは存在しません\n\n", false},
        ErrorRunCase{"omscript.zat", Scrambled(test_support::Sjis("*define\ngame\n*start\n；\nzzz\n")), "構文エラー",
                     "不正な命令\"zzz\"です。\n\nomscript.zat line:5\n\n|*start\n|；\n>zzz", true}));

}  // namespace
