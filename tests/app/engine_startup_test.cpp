// The start-up routine as a player's run shows it: `reset` clears only the
// variables below the global border and resumes at *start, and `definereset`
// loads the script again and reruns the define block.
#include <gtest/gtest.h>

#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using test_support::GameFolder;
using test_support::RunHeadless;
using test_support::ShiftJisScript;

TEST(EngineStartupTest, ResetKeepsGlobalVariablesAndClearsTheOthers) {
  GameFolder game;
  game.Write("0.txt", ShiftJisScript("*define\ngame\n*start\nadd %300,1\nadd %5,1\nif %300 < 3 reset\nend\n"));
  auto result = RunHeadless(game.Path(), {});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.Variable("%300"), "3");
  EXPECT_EQ(result.Variable("%5"), "1");
}

TEST(EngineStartupTest, DefineResetLoadsTheScriptAgain) {
  GameFolder game;
  // The first pass marks the folder and restarts; the second finds the mark,
  // and its define block (which sets %207 from the mark) ran again.
  game.Write("0.txt", ShiftJisScript("*define\nfileexist %207,\"mark.txt\"\ngame\n*start\nfileexist %1,\"mark.txt\"\n"
                                     "if %1 == 1 end\nfilecreate \"mark.txt\"\ndefinereset\n"));
  auto result = RunHeadless(game.Path(), {});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(game.Exists("mark.txt"));
  EXPECT_EQ(result.Variable("%207"), "1");
  EXPECT_EQ(result.Variable("%1"), "1");
}

TEST(EngineStartupTest, AnErrorEndsWithStatusOneAndItsBox) {
  game_script::ExpectError(game_script::RunScript(game_script::Game("nosuchcommand")), "構文エラー",
                           "不正な命令\"nosuchcommand\"です。", 4);
}

}  // namespace
