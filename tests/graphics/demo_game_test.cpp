// The bundled demo game plays to its end: no error box, exit 0, its two pages
// of text each waiting for a click, and its last picture (a standing figure
// over a colour background).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"

namespace {

TEST(DemoGameTest, PlaysToItsEndWithoutErrors) {
  // A copy: the game writes its settings into its own folder.
  test_support::GameFolder game;
  for (const auto& entry : std::filesystem::directory_iterator(OMBREL_SOURCE_DIR "/demo")) {
    const std::string name = entry.path().filename().string();
    game.Write(name, test_support::ReadHostFile(entry.path().string()));
  }
  test_support::HeadlessOptions options;
  options.maxMs = 120000;
  options.events = "30000 click\n33000 click\n36000 click\n";
  auto result = test_support::RunHeadless(game.Path(), options);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_TRUE(result.boxes.empty()) << result.boxes[0].text;
  ASSERT_EQ(result.waits.size(), 3u);
  EXPECT_EQ(result.waits[0].kind, "click");
  EXPECT_EQ(result.waits[0].text, "「ようこそ、雨宿りの街へ。」");
  EXPECT_EQ(result.waits[1].kind, "page");
  EXPECT_EQ(result.waits[1].text, "「ようこそ、雨宿りの街へ。」\n傘をさして、夜の通りを歩きましょう。");
  EXPECT_EQ(result.waits[2].text, "星が静かに瞬いています。\nクリックすると終わります。");
  ASSERT_EQ(result.screenshot.width, 640);
  EXPECT_EQ(result.screenshot.RgbAt(50, 300), 0x203858u);   // the last background
  EXPECT_EQ(result.screenshot.RgbAt(340, 330), 0xD2323Cu);  // the red dress, centre position
}

}  // namespace
