// Closing the window while the script waits inside a two-second transition
// (it starts at about 500 ms of virtual time): the player is
// asked, "no" lets the game go on, "yes" ends the run before the statements
// after the wait.
#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

using game_script::Game;
using game_script::RunScript;
using test_support::HeadlessOptions;

struct CloseCase {
  const char* answer;
  bool goesOn;
};

class CloseDuringWaitTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseDuringWaitTest, TheCloseQuestionDecidesWhetherTheGameGoesOn) {
  HeadlessOptions options;
  options.events = std::string("0 answer ") + GetParam().answer + "\n1200 close\n";
  auto result = RunScript(Game("print 10,2000\nmov %1,1\nmesbox \"after\",\"next\""), options);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  ASSERT_GE(result.boxes.size(), 1u) << result.output;
  EXPECT_EQ(result.boxes[0].caption, "終了確認");
  EXPECT_EQ(result.boxes[0].text, "終了しますか？");
  EXPECT_EQ(result.boxes[0].buttons, "yesno");
  if (GetParam().goesOn) {
    ASSERT_EQ(result.boxes.size(), 2u);
    EXPECT_EQ(result.boxes[1].text, "after");
    EXPECT_EQ(result.Variable("%1"), "1");
  } else {
    EXPECT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.Variable("%1"), "0");
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseDuringWaitTest,
                         ::testing::Values(CloseCase{"no", true}, CloseCase{"yes", false}));

}  // namespace
