// The program entry and the headless runner's contract, run as a player would
// start the engine: the second-instance refusal, the colour-depth refusal,
// the close question, scripted events at their virtual times, the time limit,
// the screenshot and the usage error.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process.h"
#include "platform/startup.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"

namespace {

using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::RunHeadless;

TEST(ProgramEntryTest, SecondInstanceIsRefusedWithTheStartupBox) {
  GameFolder game;
  GameFolder lockFolder;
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
  EXPECT_EQ(refused.screenshot.width, 0);  // no window was made

  platform::ReleaseInstanceLock(held);
  auto started = RunHeadless(game.Path(), options);
  EXPECT_EQ(started.exitStatus, 3);  // ran until the time limit
  EXPECT_TRUE(started.boxes.empty());
}

TEST(ProgramEntryTest, LowColourDisplayIsRefused) {
  GameFolder game;
  HeadlessOptions options;
  options.extraArguments = {"--screen-bpp", "8"};
  auto result = RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 0);
  ASSERT_EQ(result.boxes.size(), 1u);
  EXPECT_EQ(result.boxes[0].text, "このプログラムの実行にはハイカラー以上の環境が必要です。");
  EXPECT_EQ(result.boxes[0].caption, "起動エラー");
}

TEST(ProgramEntryTest, ClosingAsksAndEndsOnlyOnYes) {
  GameFolder game;
  HeadlessOptions options;
  options.maxMs = 5000;
  options.events = "1000 close\n1100 answer no\n2000 close\n2500 answer yes\n";
  auto result = RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 0);
  ASSERT_EQ(result.boxes.size(), 2u);
  for (const auto& box : result.boxes) {
    EXPECT_EQ(box.text, "終了しますか？");
    EXPECT_EQ(box.caption, "終了確認");
    EXPECT_EQ(box.buttons, "yesno");
  }
  EXPECT_EQ(result.boxes[0].answer, "no");
  EXPECT_EQ(result.boxes[1].answer, "yes");
}

TEST(ProgramEntryTest, EventsFireAtTheirVirtualTimes) {
  GameFolder game;
  struct Case {
    const char* events;
    int exitStatus;
  } cases[] = {
      {"1999 close\n", 0},  // before the limit: the close question (first button: yes) ends the run
      {"2001 close\n", 3},  // after it: never fired
  };
  for (const auto& c : cases) {
    HeadlessOptions options;
    options.maxMs = 2000;
    options.events = c.events;
    EXPECT_EQ(RunHeadless(game.Path(), options).exitStatus, c.exitStatus) << c.events;
  }
}

TEST(ProgramEntryTest, ScreenshotIsTheWindowPicture) {
  GameFolder game;
  HeadlessOptions options;
  options.maxMs = 600;
  auto result = RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.screenshot.width, 640);
  EXPECT_EQ(result.screenshot.height, 480);
  EXPECT_EQ(result.screenshot.RgbAt(320, 240), 0u);
}

TEST(ProgramEntryTest, UsageErrorsExitWithTwo) {
  GameFolder game;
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
