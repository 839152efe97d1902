// Choices as a player meets them, through ombrel-headless: the list drawn in
// the text window with the choice under the pointer highlighted, a click or
// the keys taking one, what select, selgosub and selnum do with it, custom
// choices for the script's own screen, and the errors of the commands.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/media/sound_fixtures.h"
#include "tests/support/game_script.h"

namespace {

using game_script::Game;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

// The text grid of a fresh page: line n spans y 16 + 28n .. 16 + 28(n + 1),
// the first column starts right of x = 21.
constexpr int kLineMiddle[] = {30, 58, 86};
constexpr int kInsideX = 40;

// Each label stores its number in %0 and ends the game; the subroutines
// store 10 or 20 and return.
const char* const kLabels =
    "*a\nmov %0,1\nend\n*b\nmov %0,2\nend\n*c\nmov %0,3\nend\n"
    "*sub1\nmov %0,10\nreturn\n*sub2\nmov %0,20\nreturn\n";
const char* const kThreeChoices = "select \"■■■\",*a,\"■■■\",*b,\"■■■\",*c";

HeadlessResult Play(const std::string& script, const std::string& events, long maxMs = 4000) {
  return game_script::PlayWithEvents(script, events, maxMs);
}

std::string Click(int line) {
  return "1000 click " + std::to_string(kInsideX) + " " + std::to_string(kLineMiddle[line]) + "\n";
}

std::vector<int> Chosen(const HeadlessResult& result) {
  std::vector<int> chosen;
  for (const auto& wait : result.waits) {
    if (wait.kind == "select") chosen.push_back(wait.result);
  }
  return chosen;
}

// Whether some pixel of text line `line` (the first ten cells) is exactly `rgb`.
bool LineShows(const HeadlessResult& result, int line, uint32_t rgb) {
  for (int y = 16 + 28 * line; y < 16 + 28 * (line + 1); ++y) {
    for (int x = 22; x < 21 + 26 * 3; ++x) {
      if (result.screenshot.RgbAt(x, y) == rgb) return true;
    }
  }
  return false;
}

TEST(ChoicesTest, AClickOnTheSecondChoiceJumpsToItsLabel) {
  const HeadlessResult result = Play(Game(kThreeChoices, kLabels), Click(1));
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%0"), "2");
  EXPECT_EQ(Chosen(result), std::vector<int>{1});
}

TEST(ChoicesTest, TheChoiceUnderThePointerShowsTheHighlightColour) {
  const HeadlessResult result =
      Play(Game(kThreeChoices, kLabels, "selectcolor #FF0000,#00FF00\n"), "1000 move 40 58\n", 2000);
  ASSERT_EQ(result.screenshot.width, 640) << result.output;
  EXPECT_TRUE(LineShows(result, 1, kRed));
  EXPECT_FALSE(LineShows(result, 1, kGreen));
  for (int line : {0, 2}) {
    EXPECT_TRUE(LineShows(result, line, kGreen)) << line;
    EXPECT_FALSE(LineShows(result, line, kRed)) << line;
  }
}

TEST(ChoicesTest, LeavingAChoicePutsItsNormalColourBack) {
  const HeadlessResult result = Play(Game(kThreeChoices, kLabels, "selectcolor #FF0000,#00FF00\n"),
                                     "1000 move 40 58\n1200 move 400 400\n", 2000);
  EXPECT_FALSE(LineShows(result, 1, kRed)) << result.output;
  EXPECT_TRUE(LineShows(result, 1, kGreen));
}

// One row: the statements, the events, and the label the game ended in
// (%0; 0 when the choice is still waiting at the end of the run).
struct ChoiceCase {
  const char* name;
  const char* start;
  const char* events;
  const char* result;
};

class ChoiceResultTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceResultTest, EndsInTheLabelTaken) {
  const ChoiceCase& c = GetParam();
  const HeadlessResult result = Play(Game(c.start, kLabels), c.events);
  EXPECT_NE(result.exitStatus, 1) << result.output;
  EXPECT_TRUE(result.boxes.empty()) << result.output;
  EXPECT_EQ(result.Variable("%0"), c.result);
}

const ChoiceCase kChoiceCases[] = {
    {"ThirdByClick", kThreeChoices, "1000 click 40 86\n", "3"},
    {"DownTwiceAndEnter", kThreeChoices, "1000 key down\n1200 key down\n1400 key enter\n", "2"},
    {"UpFromNoHoverIsTheLast", kThreeChoices, "1000 move 400 400\n1100 key up\n1300 key enter\n", "3"},
    {"DownFromTheLastIsTheFirst", kThreeChoices, "1000 move 40 86\n1100 key down\n1300 key enter\n", "1"},
    {"AClickBetweenChoicesDoesNothing", kThreeChoices, "1000 click 400 58\n1200 click 21 58\n", "0"},
    {"AnEmptyTextDropsItsEntry", "select \"■\",*a,\"\",*b,\"■\",*c", "1000 click 40 58\n", "3"},
    {"AListOverThreeLines", "select \"■\",*a,\n  \"■\",*b,\n\t\"■\",*c", "1000 click 40 58\n", "2"},
    {"TextFromAVariable", "mov $1,\"■\"\nselect $1,*a,$1,*b", "1000 click 40 58\n", "2"},
    {"AllEmptyWaits", "select \"\",*a,\"\",*b", "1000 click 40 30\n1200 key enter\n", "0"},
    {"SelnumStoresTheIndex", "selnum %0,\"■\",\"■\",\"■\"\nadd %0,10", "1000 click 40 86\n", "12"},
    {"TheLookbackOnTheWheelLeavesTheChoices", "■\\\nselect \"■\",*a,\"■\",*b",
     "800 click 400 400\n1200 wheel 1\n1500 rclick 400 400\n1800 click 40 58\n", "2"},
    {"SelgosubReturnsBehindTheList", "selgosub \"■\",*sub1,\"■\",*sub2\nadd %0,100", "1000 click 40 58\n", "120"},
};

INSTANTIATE_TEST_SUITE_P(Choices, ChoiceResultTest, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Custom choices: the engine shows nothing and runs *customsel, which reads
// them and goes on with cselgoto.
TEST(ChoicesTest, CustomChoicesAreReadAndTakenByTheScript) {
  const std::string tail = std::string(kLabels) +
                           "*customsel\ngetcselnum %1\ngetcselstr $0,1\ngetcselstr $2,7\ncselgoto 2\n";
  const HeadlessResult result = Play(Game("csel \"一\",*a,\"\",*b,\"二\",*b,\"三\",*c", tail), "");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%1"), "3");
  EXPECT_EQ(result.Variable("$0"), "二");
  EXPECT_EQ(result.Variable("$2"), "");
  EXPECT_EQ(result.Variable("%0"), "3");
  EXPECT_TRUE(Chosen(result).empty());
}

// Any sample that is not 0 from `fromMs` to `toMs` of the left channel.
bool SoundBetween(const std::vector<int16_t>& left, long fromMs, long toMs) {
  for (size_t i = fromMs * 441 / 10; i < static_cast<size_t>(toMs * 441 / 10) && i < left.size(); ++i) {
    if (left[i] != 0) return true;
  }
  return false;
}

// selectvoice: one sound when the list appears, one when the pointer comes
// onto another choice, one when a choice is taken; each a 0.1 s tone by sox.
TEST(ChoicesTest, TheChoiceSoundsPlayOnShowingMovingAndTaking) {
  test_support::GameFolder game;
  for (const char* name : {"show.wav", "over.wav", "take.wav"}) {
    ASSERT_TRUE(sound_fixtures::Run("sox -n -r 44100 -c 2 -b 16 '" + game.PathOf(name) + "' synth 0.1 sine 440"));
  }
  game.Write("0.txt", test_support::ShiftJisScript(Game(std::string(kThreeChoices) + "\nwait 1000", kLabels,
                                                        "selectvoice \"show.wav\",\"over.wav\",\"take.wav\"\n")));
  HeadlessOptions options;
  options.maxMs = 3000;
  options.screenshot = false;
  options.events = "1000 move 40 58\n1500 click 40 58\n";
  const std::string out = game.PathOf("audio-out.wav");
  options.extraArguments = {"--audio-out", out};
  const HeadlessResult result = test_support::RunHeadless(game.Path(), options);
  EXPECT_EQ(result.Variable("%0"), "2") << result.output;
  std::vector<int16_t> left;
  const std::vector<int16_t> stereo = sound_fixtures::Samples(out);
  for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
  EXPECT_TRUE(SoundBetween(left, 300, 900));
  EXPECT_FALSE(SoundBetween(left, 900, 1000));
  EXPECT_TRUE(SoundBetween(left, 1000, 1200));
  EXPECT_FALSE(SoundBetween(left, 1200, 1500));
  EXPECT_TRUE(SoundBetween(left, 1500, 1700));
  EXPECT_FALSE(SoundBetween(left, 1700, 2500));
}

// cselbtn buttons show the custom choices' texts in the select colours.
TEST(ChoicesTest, CustomChoiceButtonsShowTheTextsInTheSelectColours) {
  const std::string tail = std::string(kLabels) +
                           "*customsel\ncselbtn 0,10,21,16\ncselbtn 1,20,21,44\nselectbtnwait %1\ncselgoto 1\n";
  const std::string script = Game("csel \"■■■\",*a,\"■■■\",*b", tail, "selectcolor #FF0000,#00FF00\n");
  const HeadlessResult hovered = Play(script, "1000 move 40 58\n", 2000);
  EXPECT_TRUE(LineShows(hovered, 1, kRed)) << hovered.output;
  EXPECT_TRUE(LineShows(hovered, 0, kGreen));
  EXPECT_FALSE(LineShows(hovered, 0, kRed));
  const HeadlessResult clicked = Play(script, "1000 click 40 58\n");
  EXPECT_EQ(clicked.Variable("%1"), "20") << clicked.output;
  EXPECT_EQ(clicked.Variable("%0"), "2");
}

// nextcsel looks at the statement a return would continue at.
TEST(ChoicesTest, NextcselTellsWhetherTheCallerGoesOnWithCsel) {
  const std::string tail = "*look\nnextcsel %5\nreturn\n";
  const HeadlessResult before_csel =
      Play(Game("gosub *look\n; a comment line\n  csel \"一\",*x\nend\n*customsel\nend\n*x", tail), "");
  EXPECT_EQ(before_csel.Variable("%5"), "1") << before_csel.output;
  const HeadlessResult before_select = Play(Game("gosub *look\nselect \"一\",*x\n*x", tail), "1000 click 40 30\n");
  EXPECT_EQ(before_select.Variable("%5"), "0") << before_select.output;
  const HeadlessResult outside = Play(Game("mov %5,9\nnextcsel %5"), "");
  EXPECT_EQ(outside.Variable("%5"), "0") << outside.output;
}

TEST(ChoicesTest, CommandErrors) {
  game_script::ExpectErrors({
      {"selnum $0,\"一\"", "構文エラー", "selnumの第一引数は数値変数です。", 4},
      {"getcselnum $0", "構文エラー", "getcselnumの第一引数は数字変数です。", 4},
      {"getcselstr %0,0", "構文エラー", "getcselstrの第一引数は文字変数です。", 4},
      {"nextcsel $0", "エラー", "nextcsel命令の第一パラメータは数字変数です。", 4},
      {"cselgoto 0", "エラー", "cselgotoの番号が選択肢の範囲を超えています。", 4},
  });
  // The tables hold 50 choices and 20 custom choices.
  std::string tooMany = "select \"■\",*a";
  for (int k = 0; k < 50; ++k) tooMany += ",\"■\",*a";
  std::string tooManyCustom = "csel \"■\",*a";
  for (int k = 0; k < 20; ++k) tooManyCustom += ",\"■\",*a";
  game_script::ExpectErrors({
      {tooMany.c_str(), "エラー", "選択肢が多すぎます。", 4},
      {tooManyCustom.c_str(), "エラー", "選択肢が多すぎます。", 4},
  }, kLabels);
  game_script::ExpectErrors({{"", "エラー", "selectcolorのパラメータが違います。", 2}}, "", "selectcolor #FF00,#00FF00\n");
  game_script::ExpectErrors({{"", "エラー", "selectcolorのパラメータが違います。", 2}}, "", "selectcolor FF0000,#00FF00\n");
}

}  // namespace
