// The yes/no box and the save and load slot menus as a player meets them in
// the system menu, through ombrel-headless: a test plug-in asks them with the
// menu flag set ("yesno:TEXT", "save", "load") and hands the answer to the
// script through getret; and the define block's menu look commands.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/media/sound_fixtures.h"
#include "tests/plugins/test_plugins.h"
#include "tests/support/game_script.h"

namespace {

using game_script::Game;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;
const char* const kColours = "menuselectcolor #FF0000,#00FF00,#0000FF\n";

// On the 640 x 480 screen with the start menu font (26 x 26, pitch 26 x 28):
// the question at y 212, the answers' boxes at y 268..295, yes x 216..293,
// no x 372..449.
constexpr int kAnswerY = 280;
constexpr int kYesX = 230;
constexpr int kNoX = 390;
// Nine slots: the title at y 100, slot line i at y 156 + 28 i, x 99..541.
int SlotMiddle(int i) { return 170 + 28 * i; }
constexpr int kSlotX = 200;

// %0 = the answer, %1 = 1 once the question returned, $0 = the slot label.
std::string Ask(const std::string& what) {
  return "exec_dll \"menudlg.dll/" + what + "\"\ngetret %0\ngetret $0\nmov %1,1";
}

struct MenuRun {
  test_support::GameFolder game;
  HeadlessResult result;
  std::vector<int16_t> left;  // the audio output's left channel

  // Runs `start` (after the define block `define`) with the plug-in in place.
  void Play(const std::string& start, const std::string& events, const std::string& define = "",
            std::vector<std::string> extra = {}) {
    ASSERT_TRUE(InstallTestPlugin("menu_dialog_plugin", game.PathOf("menudlg.so")));
    game.Write("0.txt", test_support::ShiftJisScript(Game(start, "", define)));
    HeadlessOptions options;
    options.events = events;
    options.maxMs = 3000;
    options.extraArguments = std::move(extra);
    const std::string out = game.PathOf("audio-out.wav");
    options.extraArguments.insert(options.extraArguments.end(), {"--audio-out", out});
    result = test_support::RunHeadless(game.Path(), options);
    const std::vector<int16_t> stereo = sound_fixtures::Samples(out);
    for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
  }
  bool Returned() const { return result.Variable("%1") == "1"; }
};

// Whether some pixel of the rectangle [x0, x1) x [y0, y1) is exactly `rgb`.
bool Shows(const HeadlessResult& result, int x0, int y0, int x1, int y1, uint32_t rgb) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (result.screenshot.RgbAt(x, y) == rgb) return true;
    }
  }
  return false;
}

bool SoundBetween(const std::vector<int16_t>& left, long fromMs, long toMs) {
  for (size_t i = fromMs * 441 / 10; i < static_cast<size_t>(toMs * 441 / 10) && i < left.size(); ++i) {
    if (left[i] != 0) return true;
  }
  return false;
}

void WriteTone(const test_support::GameFolder& game, const char* name) {
  ASSERT_TRUE(sound_fixtures::Run("sox -n -r 44100 -c 2 -b 16 '" + game.PathOf(name) + "' synth 0.1 sine 440"));
}

std::string At(int ms, const std::string& what, int x, int y) {
  return std::to_string(ms) + " " + what + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// One answer of the yes/no box: the events and what AskYesNo returned.
struct AnswerCase {
  const char* name;
  std::string events;
  const char* answer;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class YesNoAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(YesNoAnswerTest, ReturnsTheAnswer) {
  MenuRun run;
  run.Play(Ask("yesno:よろしいですか？"), GetParam().events);
  EXPECT_TRUE(run.Returned()) << run.result.output;
  EXPECT_EQ(run.result.Variable("%0"), GetParam().answer);
}

const AnswerCase kAnswerCases[] = {
    {"ClickOnYes", At(1000, "click", kYesX, kAnswerY), "1"},
    {"ClickOnNo", At(1000, "click", kNoX, kAnswerY), "0"},
    {"RightClickCancels", At(1000, "rclick", kYesX, kAnswerY), "-1"},
    {"EscCancels", At(1000, "move", kYesX, kAnswerY) + "1200 key esc\n", "-1"},
    {"EnterOnTheHoveredAnswer", At(1000, "move", kNoX, kAnswerY) + "1200 key enter\n", "0"},
    {"AClickBesideTheAnswersIsIgnored", At(1000, "click", 320, kAnswerY) + At(1200, "click", kYesX, 300) +
                                           At(1400, "click", kNoX, kAnswerY), "0"},
    {"LeftFromNoneIsYes", "1000 key left\n1300 key enter\n", "1"},
    {"RightFromNoneIsNo", "1000 key right\n1300 key enter\n", "0"},
    {"DownWrapsFromNoToYes", At(1000, "move", kNoX, kAnswerY) + "1200 key down\n1400 key enter\n", "1"},
};

INSTANTIATE_TEST_SUITE_P(YesNo, YesNoAnswerTest, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(YesNoBoxTest, TheQuestionAndTheAnswerUnderThePointerAreDrawnWhereTheyBelong) {
  MenuRun run;
  run.Play(Ask("yesno:よろしいですか？"), At(1000, "move", kYesX, kAnswerY), kColours);
  ASSERT_EQ(run.result.screenshot.width, 640) << run.result.output;
  EXPECT_FALSE(run.Returned());
  // The question: 16 bytes wide from x 216, in the text colour.
  EXPECT_TRUE(Shows(run.result, 216, 212, 424, 240, kWhite));
  EXPECT_TRUE(Shows(run.result, 216, 268, 294, 296, kRed));
  EXPECT_FALSE(Shows(run.result, 216, 268, 294, 296, kGreen));
  EXPECT_TRUE(Shows(run.result, 372, 268, 450, 296, kGreen));
  EXPECT_FALSE(Shows(run.result, 372, 268, 450, 296, kRed));
}

TEST(YesNoBoxTest, TheYesAndNoSoundsPlayWhenDecided) {
  MenuRun run;
  WriteTone(run.game, "yes.wav");
  run.Play(Ask("yesno:よろしいですか？") + "\nwait 1000", At(1000, "click", kYesX, kAnswerY),
           "menuselectvoice \"\",\"\",\"\",\"\",\"\",\"yes.wav\",\"\"\n");
  EXPECT_EQ(run.result.Variable("%0"), "1") << run.result.output;
  EXPECT_FALSE(SoundBetween(run.left, 300, 1000));
  EXPECT_TRUE(SoundBetween(run.left, 1000, 1200));
}

// The load menu: slot 1 has no file, slot 2 has one. The empty slot is drawn
// in the empty-slot colour, a click on it plays the warning and keeps the
// menu open; slot 2 can be taken.
TEST(SaveSlotMenuTest, AnEmptySlotCannotBeLoadedButAFullOneCan) {
  MenuRun run;
  WriteTone(run.game, "warn.wav");
  run.game.Write("save2.dat", "x");
  const std::string voices = "menuselectvoice \"\",\"\",\"\",\"\",\"warn.wav\",\"\",\"\"\n";
  run.Play(Ask("load"), At(1000, "click", kSlotX, SlotMiddle(0)) + At(2000, "click", kSlotX, SlotMiddle(1)),
           kColours + voices);
  EXPECT_TRUE(run.Returned()) << run.result.output;
  EXPECT_EQ(run.result.Variable("%0"), "1");
  EXPECT_EQ(run.result.Variable("$0"), "しおり２");
  EXPECT_TRUE(SoundBetween(run.left, 1000, 1200));
  EXPECT_FALSE(SoundBetween(run.left, 1300, 3000));

  MenuRun shown;
  shown.game.Write("save2.dat", "x");
  shown.Play(Ask("load"), "", kColours);
  ASSERT_EQ(shown.result.screenshot.width, 640) << shown.result.output;
  EXPECT_TRUE(Shows(shown.result, 99, 156, 542, 184, kBlue));
  EXPECT_FALSE(Shows(shown.result, 99, 156, 542, 184, kGreen));
  EXPECT_TRUE(Shows(shown.result, 99, 184, 542, 212, kGreen));
  // The title "＜ロード＞" (10 bytes) from x 255 at y 100, in the text colour.
  EXPECT_TRUE(Shows(shown.result, 255, 100, 385, 128, kWhite));
}

TEST(SaveSlotMenuTest, TheSaveMenuTakesAnEmptySlotAndEscCancels) {
  MenuRun saved;
  saved.Play(Ask("save"), At(1000, "click", kSlotX, SlotMiddle(8)));
  EXPECT_EQ(saved.result.Variable("%0"), "8") << saved.result.output;
  EXPECT_EQ(saved.result.Variable("$0"), "しおり９");

  MenuRun cancelled;
  cancelled.Play(Ask("save"), At(1000, "move", kSlotX, SlotMiddle(3)) + "1200 key esc\n");
  EXPECT_TRUE(cancelled.Returned()) << cancelled.result.output;
  EXPECT_EQ(cancelled.result.Variable("%0"), "-1");
  EXPECT_EQ(cancelled.result.Variable("$0"), "");
}

// Twelve slots: the first line is 36 bytes wide (x 86..554), y0 = 100; the
// labels of slots 1 to 9 keep the padding space.
struct TwelveSlotsCase {
  int slot;
  const char* label;
};

void PrintTo(const TwelveSlotsCase& c, std::ostream* os) { *os << "slot " << c.slot; }

class TwelveSlotsTest : public ::testing::TestWithParam<TwelveSlotsCase> {};

TEST_P(TwelveSlotsTest, WithTwelveSlotsTheLabelsKeepThePaddingSpace) {
  const TwelveSlotsCase& c = GetParam();
  MenuRun run;
  run.Play(Ask("save"), At(1000, "click", 100, 114 + 28 * (c.slot - 1)), "savenumber 12\n");
  EXPECT_EQ(run.result.Variable("%0"), std::to_string(c.slot - 1)) << run.result.output;
  EXPECT_EQ(run.result.Variable("$0"), c.label);
}

INSTANTIATE_TEST_SUITE_P(Slots, TwelveSlotsTest,
                         ::testing::Values(TwelveSlotsCase{3, "しおり　３"}, TwelveSlotsCase{12, "しおり１２"}),
                         [](const ::testing::TestParamInfo<TwelveSlotsCase>& info) {
                           return "slot" + std::to_string(info.param.slot);
                         });

// A slot saved on 3 March at 9:05 and an empty one after it: their lines are
// the same picture as the expected texts drawn by DrawTextString at the same
// places (the empty-slot colour made the normal one for the comparison).
TEST(SaveSlotMenuTest, TheSaveTimeIsShownInFullWidthDigitsAndAnEmptySlotAsDashes) {
  MenuRun menu;
  menu.game.Write("save1.dat", "x");
  ASSERT_TRUE(sound_fixtures::Run("touch -d '2026-03-03 09:05:30' '" + menu.game.PathOf("save1.dat") + "'"));
  menu.Play(Ask("load"), "", "menuselectcolor #FFFFFF,#AAAAAA,#AAAAAA\n");
  MenuRun expected;
  expected.Play("exec_dll \"menudlg.dll/draw:99:156:しおり１　　３月　３日　９時０５分\"\n"
                "exec_dll \"menudlg.dll/draw:99:184:しおり２　－－－－－－－－－－－－\"\nwait 5000",
                "");
  ASSERT_EQ(menu.result.screenshot.width, 640) << menu.result.output;
  ASSERT_EQ(expected.result.screenshot.width, 640) << expected.result.output;
  for (int line = 0; line < 2; ++line) {
    int differing = 0;
    for (int y = 156 + 28 * line; y < 184 + 28 * line; ++y) {
      for (int x = 0; x < 640; ++x)
        differing += menu.result.screenshot.RgbAt(x, y) != expected.result.screenshot.RgbAt(x, y);
    }
    EXPECT_EQ(differing, 0) << "line " << line;
  }
  EXPECT_TRUE(Shows(menu.result, 99, 156, 542, 184, 0xAAAAAA));
}

// With a wide menu font the yes answer starts at x = 320 - 4 * 80 = 0: it is
// drawn from the screen's left edge, not from the text grid's first column
// (x 21), and its box is hit there.
TEST(YesNoBoxTest, AnAnswerAtTheLeftEdgeIsDrawnWhereItIsHit) {
  MenuRun run;
  run.Play(Ask("yesno:はい"), At(1000, "move", 5, kAnswerY), kColours + std::string("menusetwindow 80,26,0,2,0,0\n"));
  ASSERT_EQ(run.result.screenshot.width, 640) << run.result.output;
  EXPECT_TRUE(Shows(run.result, 0, 268, 21, 296, kRed));
}

// menusetwindow: font 20 x 20, pitch 30 x 40, and the darkening colour.
TEST(MenuLookCommandsTest, MenusetwindowMovesTheAnswersAndTintsTheScreen) {
  // Yes at x 320 - 120 = 200, y 240 + 40 = 280.
  const std::string define = "menusetwindow 20,20,10,20,0,0,#808080\n";
  MenuRun clicked;
  clicked.Play(Ask("yesno:よろしいですか？"), At(1000, "click", 210, 290), define);
  EXPECT_EQ(clicked.result.Variable("%0"), "1") << clicked.result.output;
  MenuRun shown;
  shown.Play("bg white,1\n" + Ask("yesno:よろしいですか？"), "", define);
  ASSERT_EQ(shown.result.screenshot.width, 640) << shown.result.output;
  EXPECT_EQ(shown.result.screenshot.RgbAt(5, 5), 0x808080u);
}

// savenumber 0 lists one slot (the count is kept to 1..20): y0 = 268.
TEST(MenuLookCommandsTest, SavenumberIsKeptToTheSlotsThereAre) {
  MenuRun run;
  run.Play(Ask("save"), At(1000, "click", kSlotX, 280), "savenumber 0\n");
  EXPECT_EQ(run.result.Variable("$0"), "しおり１") << run.result.output;
  EXPECT_TRUE(run.Returned());
}

TEST(MenuLookCommandsTest, SavenameSetsTheTitleAndTheSlotWord) {
  MenuRun run;
  run.Play(Ask("save"), At(1000, "click", kSlotX, SlotMiddle(0)), "savename \"保存\",\"読込\",\"記録\"\n");
  EXPECT_EQ(run.result.Variable("$0"), "記録１") << run.result.output;
}

// A slot word of 300 bytes keeps 254 (a double-byte character is not split);
// the label then has no room left for the number.
TEST(MenuLookCommandsTest, ALongSlotWordIsCutAtACharacterBoundary) {
  std::string word;
  for (int i = 0; i < 150; ++i) word += "あ";
  MenuRun run;
  run.Play(Ask("save"), At(1000, "click", kSlotX, SlotMiddle(0)), "savename \"a\",\"b\",\"" + word + "\"\n");
  EXPECT_TRUE(run.Returned()) << run.result.output;
  EXPECT_EQ(run.result.Variable("$0"), word.substr(0, 127 * 3));
}

class BadColourTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BadColourTest, BadColoursAreReported) {
  const char* bad = GetParam();
  const HeadlessResult result = game_script::RunScript(Game("", "", std::string(bad) + "\n"));
  EXPECT_EQ(result.exitStatus, 1);
  ASSERT_FALSE(result.boxes.empty()) << result.output;
  EXPECT_EQ(result.boxes[0].caption, "エラー");
  EXPECT_EQ(result.boxes[0].text.rfind("menuselectcolorのパラメータが違います。", 0), 0u) << result.boxes[0].text;
}

INSTANTIATE_TEST_SUITE_P(MenuLookCommands, BadColourTest,
                         ::testing::Values("menuselectcolor #FF0000,00FF00,#0000FF", "menuselectcolor #FF0000,#00FF00,0000FF"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? "second_without_hash" : "third_without_hash";
                         });

}  // namespace
