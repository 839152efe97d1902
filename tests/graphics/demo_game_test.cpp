// The bundled demo game plays to its end: no error box, exit 0, its pages of
// text each waiting for a click, its choice of two buttons, its last picture
// (a standing figure over a colour background), and its music, voice line and
// effect sound in the audio output; the name dialog takes any entry without
// a script error; the pictures of play-demo.sh's run show what a player sees.
#include <algorithm>
#include <cmath>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/media/sound_fixtures.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"
#include "tests/support/build_paths.h"
#include "tests/support/fixture_game.h"

namespace {

TEST(DemoGameTest, PlaysToItsEndWithoutErrors) {
  test_support::GameFolder game;
  test_support::CopyDemoGame(game);
  test_support::HeadlessOptions options;
  options.maxMs = 120000;
  options.extraArguments = {"--audio-out", game.PathOf("demo-audio.wav")};
  // After the second page the player types a name into the dialog and takes
  // the second choice (the station); the station and star pages end in two
  // buttons: a click on the star (the right one) picks the star page, which
  // a last click ends.
  options.events =
      "30000 click\n33000 click\n36000 click\n37000 text ユキ\n39500 move 100 385\n40000 click 100 385\n"
      "42000 click\n45000 click\n48000 click 520 404\n51000 click\n";
  auto result = test_support::RunHeadless(game.Path(), options);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_TRUE(result.boxes.empty()) << result.boxes[0].text;
  ASSERT_EQ(result.waits.size(), 8u);
  EXPECT_EQ(result.waits[0].kind, "click");
  EXPECT_EQ(result.waits[0].text, "「ようこそ、雨宿りの街へ。」");
  EXPECT_EQ(result.waits[1].kind, "page");
  EXPECT_EQ(result.waits[1].text, "「ようこそ、雨宿りの街へ。」\n傘をさして、夜の通りを歩きましょう。");
  EXPECT_EQ(result.waits[2].kind, "input");
  EXPECT_EQ(result.Variable("$1"), "ユキ");
  EXPECT_EQ(result.waits[3].kind, "select");
  EXPECT_EQ(result.waits[3].result, 1);
  EXPECT_EQ(result.waits[4].text, "駅の灯りが滲んでいます。");
  EXPECT_EQ(result.waits[5].text, "星が静かに瞬いています。\n道を選んでください。");
  EXPECT_EQ(result.waits[6].kind, "button");
  EXPECT_EQ(result.waits[6].result, 2);
  EXPECT_EQ(result.waits[7].text, "星の道を行きます。クリックすると終わります。");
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

// At the first click wait (the movie skipped at 30 s, the page shown by
// 36 s) the right click opens the system menu: six entries centred on the
// darkened picture; Esc puts the page back exactly.
bool IsInk(uint32_t rgb) { return (rgb & 0xFF) > 0xB0 && ((rgb >> 8) & 0xFF) > 0xB0 && (rgb >> 16) > 0xB0; }

test_support::HeadlessResult PlayDemoUntil(const std::string& events, long maxMs) {
  test_support::GameFolder game;
  test_support::CopyDemoGame(game);
  test_support::HeadlessOptions options;
  options.maxMs = maxMs;
  options.events = "30000 click\n" + events;
  options.extraArguments = {"--no-audio-device"};
  return test_support::RunHeadless(game.Path(), options);
}

TEST(DemoGameTest, TheRightClickOpensTheSystemMenuAndEscClosesIt) {
  // Three runs side by side: each plays the demo's first 37 virtual seconds.
  auto pageRun = std::async(std::launch::async, PlayDemoUntil, "", 37000);
  auto menuRun = std::async(std::launch::async, PlayDemoUntil, "36000 rclick 600 100\n", 37000);
  auto closedRun = std::async(std::launch::async, PlayDemoUntil, "36000 rclick 600 100\n36500 key esc\n", 37000);
  const test_support::HeadlessResult page = pageRun.get();
  const test_support::HeadlessResult menu = menuRun.get();
  const test_support::HeadlessResult closed = closedRun.get();
  ASSERT_EQ(page.waits.size(), 1u) << page.output;
  ASSERT_EQ(menu.screenshot.width, 640) << menu.output;
  // Outside the list every pixel is the page's, darkened by the menu tint 0x999999.
  for (const auto& [x, y] : {std::pair{630, 100}, std::pair{5, 470}, std::pair{100, 240}}) {
    const uint32_t was = page.screenshot.RgbAt(x, y), now = menu.screenshot.RgbAt(x, y);
    for (int shift : {0, 8, 16})
      EXPECT_EQ((now >> shift) & 0xFF, ((was >> shift) & 0xFF) * 0x99 / 255) << x << "," << y;
  }
  // The entries, in the menu's normal colour, from x 320 - 26 x 16 / 4 and
  // y 240 - 3 x 28 on, one a line.
  for (int entry = 0; entry < 6; ++entry) {
    bool grey = false;
    for (int y = 156 + 28 * entry; y < 184 + 28 * entry; ++y)
      for (int x = 216; x < 424; ++x) grey = grey || menu.screenshot.RgbAt(x, y) == 0xAAAAAAu;
    EXPECT_TRUE(grey) << entry;
  }
  // Back on the page: the picture as it was, and in the message window
  // (setwindow 20,280 .. 619,459) the text's white ink. The glyphs' one-pixel
  // shadows may differ there: the page as it was typed lost the shadow
  // where the next character's cell was copied over it, the page composed
  // again has each one.
  ASSERT_EQ(closed.screenshot.width, 640) << closed.output;
  // The waiting page shows the line cursor (cursor0.bmp, its top light blue)
  // after the text, in whichever cell it has reached: its place is left out below.
  int cursorX = 640, cursorY = 480;
  for (int y = 280; y < 460; ++y)
    for (int x = 20; x < 620; ++x)
      if (page.screenshot.RgbAt(x, y) == 0xC8D2FFu) cursorX = std::min(cursorX, x), cursorY = std::min(cursorY, y);
  ASSERT_LT(cursorX, 640) << "no click cursor on the waiting page";
  auto inCursor = [&](int x, int y) {
    return x >= cursorX - 4 && x <= cursorX + 13 && y >= cursorY - 8 && y <= cursorY + 14;
  };
  int ink = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (inCursor(x, y)) continue;
      const uint32_t was = page.screenshot.RgbAt(x, y);
      const bool inWindow = x >= 20 && x <= 619 && y >= 280 && y <= 459;
      const uint32_t now = closed.screenshot.RgbAt(x, y);
      if (!inWindow) {
        ASSERT_EQ(now, was) << x << "," << y;
      }
      if (inWindow && IsInk(was)) {
        ++ink;
        EXPECT_TRUE(IsInk(now)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(ink, 500);
  EXPECT_EQ(closed.waits.size(), 1u);
}

// The name goes into Japanese text, read two bytes at a time: the dialog
// takes full-width characters only and asks again for anything else, so no
// entry can end the demo with a script error.
TEST(DemoGameTest, TheNameDialogAsksAgainForHalfWidthNames) {
  struct Row {
    const char* typed;
    bool refused;
  };
  const std::vector<Row> rows = {{"Ann", true}, {"A", true}, {"Aミ", true}, {"Ａｎｎ", false}, {"ユキ", false}};
  // Both pages, the name (typed again after a refusal), then the first way;
  // the runs side by side.
  auto play = [](Row row) {
    test_support::GameFolder game;
    test_support::CopyDemoGame(game);
    test_support::HeadlessOptions options;
    options.maxMs = 45000;
    options.screenshot = false;
    options.extraArguments = {"--no-audio-device"};
    options.events = std::string("next click\nnext click\nnext text ") + row.typed + "\n" +
                     (row.refused ? "next text ユキ\n" : "") + "next key down\nnext key enter\n";
    return test_support::RunHeadless(game.Path(), options);
  };
  std::vector<std::future<test_support::HeadlessResult>> runs;
  for (const Row& row : rows) runs.push_back(std::async(std::launch::async, play, row));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const test_support::HeadlessResult result = runs[i].get();
    ASSERT_EQ(result.boxes.size(), row.refused ? 1u : 0u) << row.typed << "\n" << result.output;
    if (row.refused) {
      EXPECT_EQ(result.boxes[0].caption, "文字列入力") << row.typed;
      EXPECT_EQ(result.boxes[0].text, "全て全角文字で入力してください。") << row.typed;
    }
    EXPECT_EQ(result.Variable("$1"), row.refused ? "ユキ" : row.typed);
    ASSERT_GE(result.waits.size(), 5u) << row.typed << "\n" << result.output;
    EXPECT_EQ(result.waits[4].text, "川の音が聞こえます。") << row.typed;
  }
}

// The scripted run of play-demo.sh (demo/play.events, each line waiting for
// the game) plays the demo through, and the music fades out before the end
// rather than being cut by it. Its pictures: each text page with its click
// cursor, the opening's label gone, the last page's line on one row.
bool IsCursor(uint32_t rgb) { return rgb == 0xC8D2FFu || rgb == 0xE6E6FFu || rgb == 0xFFE678u; }
double Rms(const std::vector<int16_t>& audio, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(audio[i]) * audio[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(DemoGameTest, TheScriptedRunPlaysItThroughAndTheMusicFadesOut) {
  test_support::GameFolder game;
  test_support::CopyDemoGame(game);
  test_support::HeadlessOptions options;
  options.maxMs = 120000;
  options.screenshot = false;
  // Its pictures go into the game folder.
  options.events = test_support::DemoEventsWithShotsIn(game.Path());
  options.extraArguments = {"--audio-out", game.PathOf("demo-audio.wav")};
  auto result = test_support::RunHeadless(game.Path(), options);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  std::vector<std::string> kinds;
  for (const auto& w : result.waits) kinds.push_back(w.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"click", "page", "input", "select", "page", "page", "button", "page"}));
  EXPECT_EQ(result.Variable("$1"), "ミナ");
  EXPECT_TRUE(game.Exists("wait-06-system-menu.bmp"));
  auto picture = [&](const char* name) { return test_support::ReadBmp24(game.Read(name)); };
  for (const char* page :
       {"wait-01-page.bmp", "wait-02-page.bmp", "wait-05-page.bmp", "wait-07-page.bmp", "wait-09-last-page.bmp"}) {
    const auto shot = picture(page);
    ASSERT_EQ(shot.width, 640) << page;
    bool cursor = false;
    for (int y = 280; y < 460; ++y)
      for (int x = 20; x < 620; ++x) cursor = cursor || IsCursor(shot.RgbAt(x, y));
    EXPECT_TRUE(cursor) << page << " shows no click cursor";
  }
  // The first page: above the standing figure only the background colour,
  // where the opening's labels stood.
  const auto first = picture("wait-01-page.bmp");
  int label = 0;
  for (int y = 8; y < 40; ++y)
    for (int x = 8; x < 240; ++x) label += first.RgbAt(x, y) != 0x203858u;
  EXPECT_EQ(label, 0) << "the opening's label is still shown";
  // The last page's 22 characters fill the first row; below it no glyph ink.
  const auto lastPage = picture("wait-09-last-page.bmp");
  int firstRow = 0, below = 0;
  for (int y = 300; y < 460; ++y)
    for (int x = 20; x < 620; ++x)
      if (lastPage.RgbAt(x, y) == 0xFFFFFFu) ++(y < 340 ? firstRow : below);
  EXPECT_GT(firstRow, 500);
  EXPECT_EQ(below, 0) << "the line wrapped";
  // Stereo frames: a quarter second is 2 x 11025 samples.
  const std::vector<int16_t> audio = sound_fixtures::Samples(game.PathOf("demo-audio.wav"));
  const size_t quarter = 2 * 11025;
  ASSERT_GT(audio.size(), 8 * quarter);
  const size_t end = audio.size();
  const double before = Rms(audio, end - 7 * quarter, end - 6 * quarter);
  const double during = Rms(audio, end - 4 * quarter, end - 3 * quarter);
  const double last = Rms(audio, end - quarter, end);
  EXPECT_GT(before, 300.0);
  EXPECT_LT(during, before);
  EXPECT_LT(last, before / 4);
}

}  // namespace
