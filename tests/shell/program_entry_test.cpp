// The program entry and the headless runner's contract, run as a player would
// start the engine: the second-instance refusal, the colour-depth refusal,
// scripted events at their virtual times, the time limit, the screenshot and
// the usage error.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process.h"
#include "platform/startup.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::RunHeadless;
using test_support::ShiftJisScript;

// A game that asks one question and ends.
void WriteQuestionGame(const GameFolder& game) {
  // The script stores the yes/no answer in %1 and then ends. Every test below reads its outcome
  // through that variable or the recorded boxes.
  game.Write("0.txt", ShiftJisScript("*define\ngame\n*start\nyesnobox %1,\"続けますか？\",\"質問\"\nend\n"));
}

TEST(ProgramEntryTest, SecondInstanceIsRefusedWithTheStartupBox) {
  GameFolder game;
  WriteQuestionGame(game);
  GameFolder lockFolder;
  // The lock directory is set for this test process so that the lock held here is the one the
  // headless run finds through options.lockDir.
  platform::SetInstanceLockDirectory(lockFolder.Path());
  platform::InstanceLock* held = platform::AcquireInstanceLock("MutexDesu2");
  ASSERT_NE(held, nullptr);
  HeadlessOptions options;
  options.lockDir = lockFolder.Path();
  options.maxMs = 2000;
  auto refused = RunHeadless(game.Path(), options);
  EXPECT_EQ(refused.exitStatus, 0);
  ASSERT_EQ(refused.boxes.size(), 1u);
  EXPECT_EQ(refused.boxes[0].text, "同時に二つ実行しないでください");
  EXPECT_EQ(refused.boxes[0].caption, "起動エラー");
  EXPECT_EQ(refused.boxes[0].buttons, "ok");
  // A zero-width screenshot shows that the refused run made no window before it exited with status
  // 0.
  EXPECT_EQ(refused.screenshot.width, 0);  // no window was made

  // Once the lock is released, the same options start the game, and its one box is the script's
  // question.
  platform::ReleaseInstanceLock(held);
  auto started = RunHeadless(game.Path(), options);
  EXPECT_EQ(started.exitStatus, 0);
  ASSERT_EQ(started.boxes.size(), 1u);
  EXPECT_EQ(started.boxes[0].text, "続けますか？");
}

TEST(ProgramEntryTest, LowColourDisplayIsRefused) {
  GameFolder game;
  HeadlessOptions options;
  // The extra arguments ask for an 8-bit screen depth, which the entry refuses with the startup
  // error caption.
  options.extraArguments = {"--screen-bpp", "8"};
  auto result = RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 0);
  ASSERT_EQ(result.boxes.size(), 1u);
  EXPECT_EQ(result.boxes[0].text, "このプログラムの実行にはハイカラー以上の環境が必要です。");
  EXPECT_EQ(result.boxes[0].caption, "起動エラー");
}

TEST(ProgramEntryTest, EventsFireAtTheirVirtualTimes) {
  GameFolder game;
  WriteQuestionGame(game);
  struct Case {
    const char* events;
    int exitStatus;
    const char* answer;
  } cases[] = {
      {"1900 answer no\n", 0, "no"},  // answered before the limit: the game goes on to its end
      {"2100 answer no\n", 3, ""},    // still open when the limit comes
  };
  // The limit is 2000 ms in both cases. An answer at 1900 arrives first and stores "0" in %1. An
  // event at 2100 comes too late, so the run exits with 3 and no box is recorded.
  for (const auto& c : cases) {
    HeadlessOptions options;
    options.maxMs = 2000;
    options.events = c.events;
    auto result = RunHeadless(game.Path(), options);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.events;
    if (*c.answer) {
      ASSERT_EQ(result.boxes.size(), 1u);
      EXPECT_EQ(result.boxes[0].answer, c.answer);
      EXPECT_EQ(result.Variable("%1"), "0");
    } else {
      EXPECT_TRUE(result.boxes.empty());
    }
  }
}

TEST(ProgramEntryTest, ScreenshotIsTheWindowPicture) {
  GameFolder game;
  WriteQuestionGame(game);
  HeadlessOptions options;
  auto result = RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 0);
  // With no events, the question takes its first button, so %1 reads "1". The 640 by 480
  // screenshot reads 0 at its centre pixel.
  EXPECT_EQ(result.Variable("%1"), "1");  // the first button answered
  EXPECT_EQ(result.screenshot.width, 640);
  EXPECT_EQ(result.screenshot.height, 480);
  EXPECT_EQ(result.screenshot.RgbAt(320, 240), 0u);
}

TEST(ProgramEntryTest, UsageErrorsExitWithTwo) {
  GameFolder game;
  // The bad argument lists are an unknown option, a non-numeric --max-ms value and a --max-ms with
  // no value. Each one must exit with 2 and print the usage text.
  const std::vector<std::vector<std::string>> bad = {
      {"--no-such-option"}, {"--max-ms", "soon"}, {"--max-ms"}};
  for (const auto& args : bad) {
    HeadlessOptions options;
    options.extraArguments = args;
    auto result = RunHeadless(game.Path(), options);
    EXPECT_EQ(result.exitStatus, 2) << args[0];
    EXPECT_NE(result.output.find("usage:"), std::string::npos);
  }
  game.Write("events.txt", "10 dance\n");
  HeadlessOptions options;
  options.extraArguments = {"--events", game.PathOf("events.txt")};
  auto result = RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.output.find("events line 1"), std::string::npos);
}

}  // namespace
