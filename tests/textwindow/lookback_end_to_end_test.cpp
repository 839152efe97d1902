// The lookback as a player and a script see it, through ombrel-headless: the
// wheel opens the viewer on the page before the one being read, drawn in the
// lookback colour; the keys, the wheel and the marks turn pages; leaving puts
// the screen back exactly; the query commands return the stored Shift-JIS
// text, and the commands' errors come with their own messages.
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/media/sound_fixtures.h"
#include "tests/support/game_script.h"

namespace {

using game_script::ExpectErrors;
using game_script::Game;
using game_script::RunScript;
using test_support::Bitmap;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

// A window over the whole screen: 20 x 20 glyphs at a pitch of 24 x 26 from
// (10, 10), shown at once, no bold and no shadow.
const char* const kWindow = "setwindow 10,10,5,3,20,20,4,6,0,0,0,#999999,0,0,639,479\n";

// Three pages of one, two and three characters; the third waits at '@'
// while the first two are stored. Clicks at 1000 and 2000 turn the pages.
const char* const kThreePages = "あ\\\nあい\\\nあいう@\n";
const char* const kTurnPages = "1000 click\n2000 click\n";

HeadlessResult Play(const std::string& start, const std::string& events, const std::string& define = "",
                    const test_support::GameFolder& game = test_support::GameFolder()) {
  game.Write("0.txt", test_support::ShiftJisScript(Game(kWindow + start, "", define)));
  HeadlessOptions options;
  options.events = events;
  options.maxMs = 6000;  // ends the run with the engine still in its waits
  HeadlessResult result = test_support::RunHeadless(game.Path(), options);
  EXPECT_EQ(result.screenshot.width, 640) << result.output;
  return result;
}

bool IsYellow(uint32_t rgb) {
  const int red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  return red > 0x80 && green > 0x80 && blue < red / 2;
}

bool IsWhite(uint32_t rgb) { return (rgb & 0xFF) > 0x80 && ((rgb >> 16) & 0xFF) > 0x80; }

// Pixels of the cell (column, line 0) that pass the test.
template <typename Test>
int CellPixels(const Bitmap& shot, int column, Test test) {
  int count = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 10 + 24 * column; x < 30 + 24 * column; ++x) count += test(shot.RgbAt(x, y)) ? 1 : 0;
  return count;
}

// Which of the first line's three cells hold yellow ink, as "110" etc.
std::string YellowCells(const Bitmap& shot) {
  std::string cells;
  for (int column = 0; column < 3; ++column) cells += CellPixels(shot, column, IsYellow) > 0 ? '1' : '0';
  return cells;
}

TEST(LookbackTest, WheelUpShowsThePreviousPageInTheLookbackColour) {
  const Bitmap reading = Play(kThreePages, kTurnPages).screenshot;
  for (int column = 0; column < 3; ++column) EXPECT_GT(CellPixels(reading, column, IsWhite), 0) << column;
  EXPECT_EQ(YellowCells(reading), "000");

  const Bitmap viewer = Play(kThreePages, std::string(kTurnPages) + "3000 wheel 1\n").screenshot;
  EXPECT_EQ(YellowCells(viewer), "110");  // the second page, "あい"
  EXPECT_EQ(CellPixels(viewer, 2, IsWhite), 0);  // the page being read is not composed

  const Bitmap custom = Play(kThreePages, std::string(kTurnPages) + "3000 wheel 1\n", "lookbackcolor #ff0000\n").screenshot;
  EXPECT_EQ(YellowCells(custom), "000");
  EXPECT_GT(CellPixels(custom, 0, [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 0x80 && (rgb >> 8 & 0xFF) < 0x40; }),
            0);
}

// A reading longer than its one-kanji base widens the group: live and in the
// viewer (in the same white) the reading is spread alike and the base moves
// on by half the extra room, so the ruby row and the base line match.
TEST(LookbackTest, ALongReadingIsLaidOutAsOnThePage) {
  const std::string page = "rubyon\n(考/かんがえ)る\\\nあ@\n";
  const char* const white = "lookbackcolor #ffffff\n";
  const Bitmap live = Play(page, "", white).screenshot;
  const Bitmap viewer = Play(page, "1000 click\n2000 wheel 1\n", white).screenshot;
  // The ruby row (10 high) lies above the base line, which starts at y 16.
  int inked = 0, differing = 0;
  for (int y = 4; y < 40; ++y)
    for (int x = 10; x < 130; ++x) {
      inked += y < 16 && IsWhite(live.RgbAt(x, y)) ? 1 : 0;
      differing += live.RgbAt(x, y) != viewer.RgbAt(x, y) ? 1 : 0;
    }
  EXPECT_GT(inked, 0) << "no reading on the live page";
  EXPECT_EQ(differing, 0);
}

struct TurnCase {
  const char* events;  // after the pages were turned, from 3000
  const char* cells;   // yellow cells at the end
  friend void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.events; }
};

class LookbackTurnTest : public testing::TestWithParam<TurnCase> {};

TEST_P(LookbackTurnTest, KeysAndWheelTurnBetweenTheStoredPagesOnly) {
  const Bitmap shot = Play(kThreePages, std::string(kTurnPages) + GetParam().events).screenshot;
  EXPECT_EQ(YellowCells(shot), GetParam().cells) << GetParam().events;
}

INSTANTIATE_TEST_SUITE_P(
    Turns, LookbackTurnTest,
    testing::Values(TurnCase{"3000 wheel 1\n3500 wheel 1\n", "100"},               // older: the first page
                    TurnCase{"3000 wheel 1\n3500 wheel 1\n3800 wheel 1\n", "100"},  // nothing older
                    TurnCase{"3000 wheel 1\n3500 wheel 1\n4000 wheel -1\n", "110"},  // newer again
                    TurnCase{"3000 wheel 1\n3500 wheel -1\n", "110"},  // nothing newer: the viewer stays
                    TurnCase{"3000 wheel 1\n3500 key pageup\n", "100"},
                    TurnCase{"3000 wheel 1\n3500 key up\n4000 key down\n", "110"},
                    TurnCase{"3000 wheel 1\n3500 keydown up\n3520 keyup up\n", "100"}));

class LookbackLeaveTest : public testing::TestWithParam<const char*> {};

TEST_P(LookbackLeaveTest, LeavingRestoresTheScreenExactly) {
  const Bitmap reading = Play(kThreePages, kTurnPages).screenshot;
  const HeadlessResult left = Play(kThreePages, std::string(kTurnPages) + "3000 wheel 1\n" + GetParam());
  ASSERT_EQ(left.screenshot.pixels.size(), reading.pixels.size());
  EXPECT_TRUE(left.screenshot.pixels == reading.pixels) << GetParam();
  EXPECT_EQ(left.waits.size(), 3u);  // still in the third page's wait
}

INSTANTIATE_TEST_SUITE_P(Leaving, LookbackLeaveTest,
                         testing::Values("3500 key escape\n", "3500 rclick 300 300\n", "3500 click 300 300\n",
                                         "3400 wheel 1\n3500 key escape\n"));

TEST(LookbackTest, TheMarksShowTheirImagesFollowTheMouseAndTurnPagesWhenClicked) {
  test_support::GameFolder game;
  // 20 x 20 marks: up off green, up on red, down off blue, down on white.
  for (const char* mark : {"uoff.bmp xc:#00ff00", "uon.bmp xc:#ff0000", "doff.bmp xc:#0000ff", "don.bmp xc:#ffffff"}) {
    const std::string spec(mark);
    const std::string command = "convert -size 20x20 " + spec.substr(spec.find(' ') + 1) + " BMP3:" +
                                game.PathOf(spec.substr(0, spec.find(' ')));
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const std::string define =
      "lookbackbutton \":c;uon.bmp\",\":c;uoff.bmp\",\":c;don.bmp\",\":c;doff.bmp\"\n";  // drawn opaque
  const std::string opened = std::string(kTurnPages) + "3000 wheel 1\n";
  auto at = [](const Bitmap& shot, int x, int y) { return shot.RgbAt(x, y) & 0xFFFFFF; };

  // The newest page: only the older-page mark, at the window's top-right corner.
  const Bitmap newest = Play(kThreePages, opened, define, game).screenshot;
  EXPECT_EQ(at(newest, 625, 5), 0x00FF00u);
  EXPECT_EQ(at(newest, 625, 470), 0u);
  const Bitmap hovered = Play(kThreePages, opened + "3500 move 630 10\n", define, game).screenshot;
  EXPECT_EQ(at(hovered, 625, 5), 0xFF0000u);

  // A click on it turns to the oldest page: the newer-page mark replaces it.
  const Bitmap oldest = Play(kThreePages, opened + "3500 click 630 10\n", define, game).screenshot;
  EXPECT_EQ(YellowCells(oldest), "100");
  EXPECT_EQ(at(oldest, 625, 5), 0u);
  EXPECT_EQ(at(oldest, 625, 470), 0x0000FFu);
}

TEST(LookbackTest, AnEmptyStoreOpensNothing) {
  // One page only: the wheel does nothing and the next click reads on.
  const HeadlessResult result = Play("あ@\nいう@\n", "1000 wheel 1\n2000 click\n");
  EXPECT_EQ(YellowCells(result.screenshot), "000");
  ASSERT_EQ(result.waits.size(), 2u);
  EXPECT_EQ(result.waits[1].text, "あ\nいう");
}

TEST(LookbackTest, AnEmptyStorePlaysTheMenusWarningSound) {
  // The fifth sound of menuselectvoice is the warning: the wheel at 1000 ms
  // finds nothing stored and plays it.
  test_support::GameFolder game;
  ASSERT_TRUE(sound_fixtures::Run("cd '" + game.Path() + "' && sox -D -n -r 44100 -c 2 -b 16 warn.wav synth 0.3 sine 441 vol 0.5"));
  game.Write("0.txt", test_support::ShiftJisScript(Game(std::string(kWindow) + "あ@\nいう@\n", "",
                                                       "menuselectvoice \"\",\"\",\"\",\"\",\"warn.wav\",\"\",\"\"")));
  game.Write("events.txt", "1000 wheel 1\n2000 click\n");
  const sound_fixtures::Played played = sound_fixtures::Play(game, 3000, {"--events", game.PathOf("events.txt")});
  ASSERT_EQ(played.result.exitStatus, 3) << played.result.output;  // ended by --max-ms in its wait
  const double firstMs = static_cast<double>(sound_fixtures::FirstSound(played.left)) / 44.1;
  EXPECT_NEAR(firstMs, 1000, 60);
}

TEST(LookbackTest, TheQueriesReturnTheStoredText) {
  // Page waits ('\') end the stored pages; the current page keeps its own.
  const std::string start =
      "あい\\\nうえ\\\nおか@\nき\n"
      "gettext $1\ngetlog $2,1\ngetlog $3,2\ngetlog $4,9\ngetlog $5,-1\ngetlog $6,0\nlen %6,$6\n"
      "getlogtext $7,1\ngettaglog $8,1\ncheckpage %1,2\ncheckpage %2,3\ncheckpage %3,0\n"
      "lookbackflush\ncheckpage %4,1\ngetlog $9,1\n";
  HeadlessOptions options;
  options.events = "1000 click\n2000 click\n3000 click\n";
  const HeadlessResult result = RunScript(Game(kWindow + start), options);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  const std::pair<const char*, const char*> expected[] = {
      {"$1", "おかき"},  // gettext: the current page without its line feeds
      {"$2", "うえ"},   {"$3", "あい"},
      {"$4", "あい"},    // past the oldest: the oldest
      {"$5", ""},        // a negative page number
      {"%6", "8"},       // getlog 0: "おか", "き", each with its line feed
      {"$7", "うえ"},   {"$8", ""},  // no tag
      {"%1", "1"},      {"%2", "0"},   {"%3", "1"},
      {"%4", "0"},      {"$9", ""},  // after lookbackflush
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(result.Variable(name), value) << name;
}

TEST(LookbackTest, OffStopsRecordingAndTheMaximumDropsTheOldest) {
  const std::string start =
      "lookbackoff\nあ\\\nlookbackon\nい\\\nう\\\nえ\\\ncheckpage %1,3\ncheckpage %2,2\ngetlog $1,9\n";
  HeadlessOptions options;
  options.events = "1000 click\n2000 click\n3000 click\n4000 click\n";
  const HeadlessResult result = RunScript(Game(kWindow + start, "", "maxkaisoupage 2\n"), options);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%1"), "0");
  EXPECT_EQ(result.Variable("%2"), "1");
  EXPECT_EQ(result.Variable("$1"), "う");
}

TEST(LookbackTest, CommandErrorsCarryTheirMessages) {
  ExpectErrors({
      {"checkpage $1,1", "構文エラー", "checkpageの第一引数は数字変数です。", 4},
      {"gettext %1", "構文エラー", "gettextの引数は文字変数です。", 4},
      {"getlog %1,1", "構文エラー", "getlogの引数は文字変数です。", 4},
      {"gettaglog 1,1", "構文エラー", "gettaglogの引数は文字変数です。", 4},
      {"getlogtext %1,1", "構文エラー", "getlogtextの引数は文字変数です。", 4},
  });
  game_script::ExpectError(RunScript("*define\nlookbackcolor ff0000\ngame\n*start\nend\n"), "エラー",
                           "lookbackcolorのパラメータは#rrggbbの色指定です。", 2);
}

}  // namespace
