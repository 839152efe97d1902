// The bundled demo game plays to its end: no error box, exit 0, its pages of
// text each waiting for a click, its choice of two buttons, its last picture
// (a standing figure over a colour background), and its music, voice line and
// effect sound in the audio output.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/media/sound_fixtures.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"

namespace {

TEST(DemoGameTest, PlaysToItsEndWithoutErrors) {
  // A copy: the game writes its settings into its own folder.
  test_support::GameFolder game;
  const std::filesystem::path demo = OMBREL_SOURCE_DIR "/demo";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(demo)) {
    if (!entry.is_regular_file()) continue;
    game.Write(entry.path().lexically_relative(demo).string(), test_support::ReadHostFile(entry.path().string()));
  }
  test_support::HeadlessOptions options;
  options.maxMs = 120000;
  options.extraArguments = {"--audio-out", game.PathOf("demo-audio.wav")};
  // The third page ends in two buttons: a click on the star (the right one)
  // picks the star page, which a last click ends.
  options.events = "30000 click\n33000 click\n36000 click\n39000 click 520 404\n42000 click\n";
  auto result = test_support::RunHeadless(game.Path(), options);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_TRUE(result.boxes.empty()) << result.boxes[0].text;
  ASSERT_EQ(result.waits.size(), 5u);
  EXPECT_EQ(result.waits[0].kind, "click");
  EXPECT_EQ(result.waits[0].text, "「ようこそ、雨宿りの街へ。」");
  EXPECT_EQ(result.waits[1].kind, "page");
  EXPECT_EQ(result.waits[1].text, "「ようこそ、雨宿りの街へ。」\n傘をさして、夜の通りを歩きましょう。");
  EXPECT_EQ(result.waits[2].text, "星が静かに瞬いています。\n道を選んでください。");
  EXPECT_EQ(result.waits[3].kind, "button");
  EXPECT_EQ(result.waits[3].result, 2);
  EXPECT_EQ(result.waits[4].text, "星の道を行きます。クリックすると終わります。");
  ASSERT_EQ(result.screenshot.width, 640);
  EXPECT_EQ(result.screenshot.RgbAt(50, 300), 0x203858u);   // the last background
  EXPECT_EQ(result.screenshot.RgbAt(340, 330), 0xD2323Cu);  // the red dress, centre position
  // The background music starts with the game and sounds to its end, under
  // the voice, the chime and the movie: no silence of a second or more.
  const std::vector<int16_t> audio = sound_fixtures::Samples(game.PathOf("demo-audio.wav"));
  size_t first = 0;
  while (first < audio.size() && audio[first] == 0) ++first;
  ASSERT_LT(first, audio.size());
  EXPECT_LT(first, size_t{2 * 44100 * 2});
  size_t quiet = 0, longestQuiet = 0;
  for (size_t i = first; i < audio.size(); ++i) {
    quiet = audio[i] == 0 ? quiet + 1 : 0;
    longestQuiet = std::max(longestQuiet, quiet);
  }
  EXPECT_LT(longestQuiet, size_t{44100 * 2});
}

}  // namespace
