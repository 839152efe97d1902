// The start-up check of the seam tables: a placeholder is named, and the
// engine as it starts has every entry bound to its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/seam_check.h"
#include "graphics/compositor_seams.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

bool Lists(const std::vector<std::string>& entries, const std::string& entry) {
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

TEST(SeamCheckTest, APlaceholderIsNamedAndABoundEntryIsNot) {
  ResetCompositorSeams();
  EXPECT_TRUE(Lists(UnboundSeams(), "compositorSeams entry 16"));  // fontMenuIndex
  EXPECT_FALSE(Lists(UnboundSeams(), "compositorSeams entry 3"));  // drawLayer: graphics' own
  compositorSeams.fontMenuIndex = [](const char*) { return 0; };
  EXPECT_FALSE(Lists(UnboundSeams(), "compositorSeams entry 16"));
  ResetCompositorSeams();
}

// The engine checks its tables at start-up when OMBREL_CHECK_SEAMS is set
// (always in debug builds) and plays on only when none holds a placeholder.
TEST(SeamCheckTest, TheStartingEngineHasEverySeamBound) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript("*define\ngame\n*start\nmov %1,1\nend\n"));
  ::setenv("OMBREL_CHECK_SEAMS", "1", 1);
  test_support::HeadlessOptions options;
  options.screenshot = false;
  const test_support::HeadlessResult run = test_support::RunHeadless(game.Path(), options);
  ::unsetenv("OMBREL_CHECK_SEAMS");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(run.output.find("seam not bound"), std::string::npos) << run.output;
  EXPECT_EQ(run.Variable("%1"), "1");
}

}  // namespace
