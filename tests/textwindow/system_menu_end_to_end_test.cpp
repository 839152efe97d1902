// The system menu as a player meets it, through ombrel-headless: the right
// click at a click wait lists the rmenu entries centred on the darkened
// screen, Esc or a right click puts the page back exactly, an entry runs its
// item; the other right-click actions (rgosub, rlookback, roff, rmode 0),
// systemcall, and the commands' errors.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

using game_script::ExpectErrors;
using game_script::Game;
using test_support::Bitmap;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMenuGrey = 0xAAAAAA;
// The grey background under the menu tint 0x999999: 0xC0 x 0x99 / 255.
constexpr uint32_t kDarkened = 0x737373;
constexpr uint32_t kBackground = 0xC0C0C0;

// Entries of six bytes in the 26 x 28 menu font on 640 x 480: x from
// 320 - 26 x 6 / 4 = 281 to 359; entry i of n from 240 - (n / 2 - i) x 28.
constexpr int kListLeft = 281;
constexpr int kListRight = 359;
int EntryTop(int count, int i) { return 240 - (count / 2 - i) * 28; }
std::string At(int count, int i) { return "320 " + std::to_string(EntryTop(count, i) + 14); }

const char* const kThreeEntries = "rmenu \"■■■\",save,\"■■■\",load,\"■■■\",end\n";
// A grey picture and one character waiting for a click.
const char* const kPage = "bg #C0C0C0,1\n■@\nmov %0,1";

HeadlessResult Play(const std::string& script, const std::string& events, long maxMs = 3000) {
  return game_script::PlayWithEvents(script, events, maxMs);
}

// Whether a pixel of entry i's row (inside the list's columns) is `rgb`.
bool EntryShows(const Bitmap& shot, int count, int i, uint32_t rgb) {
  for (int y = EntryTop(count, i); y < EntryTop(count, i) + 28; ++y) {
    for (int x = kListLeft; x < kListRight; ++x) {
      if (shot.RgbAt(x, y) == rgb) return true;
    }
  }
  return false;
}

bool IsYellow(uint32_t rgb) {
  const int red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  return red > 0x80 && green > 0x80 && blue < red / 2;
}

// Whether the first text line of the window shows the lookback's yellow.
bool ShowsLookback(const Bitmap& shot) {
  for (int y = 16; y < 44; ++y) {
    for (int x = 22; x < 100; ++x) {
      if (IsYellow(shot.RgbAt(x, y))) return true;
    }
  }
  return false;
}

const Bitmap& ReadingPage() {
  static const Bitmap page = Play(Game(kPage, "", kThreeEntries), "").screenshot;
  return page;
}

TEST(SystemMenuTest, TheRightClickListsTheEntriesCentredOnTheDarkenedScreen) {
  const HeadlessResult result = Play(Game(kPage, "", kThreeEntries), "1000 rclick 600 400\n1500 move " + At(3, 1) + "\n");
  const Bitmap& shot = result.screenshot;
  ASSERT_EQ(shot.width, 640) << result.output;
  EXPECT_EQ(shot.RgbAt(5, 5), kDarkened);
  EXPECT_EQ(shot.RgbAt(630, 470), kDarkened);
  EXPECT_TRUE(EntryShows(shot, 3, 1, kWhite));
  for (int i : {0, 2}) {
    EXPECT_TRUE(EntryShows(shot, 3, i, kMenuGrey)) << i;
    EXPECT_FALSE(EntryShows(shot, 3, i, kWhite)) << i;
  }
  // Nothing of the list left or right of its columns.
  for (int y = EntryTop(3, 0); y < EntryTop(3, 2) + 28; ++y) {
    EXPECT_EQ(shot.RgbAt(kListLeft - 3, y), kDarkened) << y;
    EXPECT_EQ(shot.RgbAt(kListRight + 3, y), kDarkened) << y;
  }
  EXPECT_EQ(result.Variable("%0"), "0");  // the click wait is still open under the menu
}

// An entry wider than the screen starts left of it (x = 320 - 26 x 60 / 4 =
// -70): it is drawn from there, where its box is, and a click in the
// middle takes it.
TEST(SystemMenuTest, AnEntryWiderThanTheScreenIsDrawnWhereItsBoxIs) {
  std::string caption;
  for (int k = 0; k < 30; ++k) caption += "■";
  const std::string define = "rmenu \"" + caption + "\",lookback2\n";
  const HeadlessResult shown = Play(Game(kPage, "", define), "1000 rclick 600 400\n");
  // The fourth character's cell: x 8 .. 34.
  bool grey = false;
  for (int x = 10; x < 30; ++x) grey = grey || shown.screenshot.RgbAt(x, 254) == kMenuGrey;
  EXPECT_TRUE(grey) << shown.output;
  // lookback2 clears the page and hides the window: the picture alone.
  const HeadlessResult taken = Play(Game(kPage, "", define), "1000 rclick 600 400\n1500 click 320 254\n");
  EXPECT_EQ(taken.screenshot.RgbAt(320, 254), kBackground) << taken.output;
  EXPECT_EQ(taken.Variable("%0"), "0");
}

class SystemMenuLeaveTest : public testing::TestWithParam<std::string> {};

TEST_P(SystemMenuLeaveTest, LeavingTheMenuPutsThePageBackExactly) {
  const HeadlessResult left =
      Play(Game(kPage, "", kThreeEntries), std::string("1000 rclick 600 400\n1300 move ") + At(3, 0) + "\n" + GetParam());
  ASSERT_EQ(left.screenshot.pixels.size(), ReadingPage().pixels.size()) << left.output;
  EXPECT_TRUE(left.screenshot.pixels == ReadingPage().pixels) << GetParam();
  EXPECT_EQ(left.Variable("%0"), "0");
}

INSTANTIATE_TEST_SUITE_P(Leaving, SystemMenuLeaveTest,
                         testing::Values(std::string("1500 key esc\n"), std::string("1500 rclick 600 400\n"),
                                         // an entry whose question is cancelled shows the list again
                                         "1500 click " + At(3, 2) + "\n1800 key esc\n2100 key esc\n"));

// With roff, or rmode 0, neither the right click nor Esc opens anything.
// (rmode goes in the game: the reset after the define block turns it on.)
struct RightClickOffCase {
  const char* name;
  const char* inGame;    // before the page
  const char* inDefine;  // after the menu's entries
};

void PrintTo(const RightClickOffCase& c, std::ostream* os) { *os << c.name; }

class RightClickOffTest : public testing::TestWithParam<RightClickOffCase> {};

TEST_P(RightClickOffTest, RoffAndRmodeZeroLeaveTheRightClickWithoutEffect) {
  const std::string script =
      Game(std::string(GetParam().inGame) + kPage, "", std::string(kThreeEntries) + GetParam().inDefine);
  const HeadlessResult result = Play(script, "1000 rclick 600 400\n1300 key esc\n");
  EXPECT_TRUE(result.screenshot.pixels == ReadingPage().pixels) << script << result.output;
  EXPECT_EQ(result.Variable("%0"), "0");
}

INSTANTIATE_TEST_SUITE_P(SystemMenu, RightClickOffTest,
                         testing::Values(RightClickOffCase{"roff", "", "roff\n"},
                                         RightClickOffCase{"rmode_0", "rmode 0\n", ""}),
                         [](const testing::TestParamInfo<RightClickOffCase>& info) { return info.param.name; });

TEST(SystemMenuTest, TheLookbackEntryOpensTheViewer) {
  const HeadlessResult result =
      Play(Game("■\\\nbg #C0C0C0,1\n■@", "", "rmenu \"■■■\",lookback\n"), "1000 click\n1500 rclick 600 400\n2000 click " + At(1, 0) + "\n");
  EXPECT_TRUE(ShowsLookback(result.screenshot)) << result.output;
}

TEST(SystemMenuTest, WindowEraseHidesTheWindowUntilAClick) {
  const std::string script = Game(kPage, "", "rmenu \"■■■\",windowerase\n");
  const std::string erase = "1000 rclick 600 400\n1500 click " + At(1, 0) + "\n";
  const HeadlessResult hidden = Play(script, erase);
  EXPECT_EQ(hidden.screenshot.RgbAt(5, 5), kBackground) << hidden.output;
  EXPECT_EQ(hidden.screenshot.RgbAt(320, 240), kBackground);
  // The click that brings the window back does not end the click wait.
  const HeadlessResult back = Play(script, erase + "2000 click 600 400\n");
  EXPECT_TRUE(back.screenshot.pixels == ReadingPage().pixels) << back.output;
  EXPECT_EQ(back.Variable("%0"), "0");
}

// Without rmenu the right click hides the window the same way.
TEST(SystemMenuTest, WithoutAMenuTheRightClickHidesTheWindow) {
  const HeadlessResult hidden = Play(Game(kPage), "1000 rclick 600 400\n");
  EXPECT_EQ(hidden.screenshot.RgbAt(320, 240), kBackground) << hidden.output;
  const HeadlessResult back = Play(Game(kPage), "1000 rclick 600 400\n1500 key esc\n");
  EXPECT_NE(back.screenshot.RgbAt(320, 240), kBackground);
  EXPECT_EQ(back.Variable("%0"), "0");
}

TEST(SystemMenuTest, TheSkipEntryStartsSkipMode) {
  const HeadlessResult result = Play(Game("■@\n■@\n■\\\nmov %0,1", "", "rmenu \"■■■\",skip\n"),
                                     "1000 rclick 600 400\n1500 click " + At(1, 0) + "\n");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%0"), "1");
}

TEST(SystemMenuTest, SystemcallAutomodeTurnsAutoModeOn) {
  const HeadlessResult result = Play(Game("systemcall automode\n■@\nmov %0,1"), "");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%0"), "1");
}

TEST(SystemMenuTest, RlookbackMakesSystemcallSaveOpenTheLookback) {
  const HeadlessResult result = Play(Game("■\\\nbg #C0C0C0,1\nsystemcall save\nmov %0,1", "", "rlookback\n"), "1000 click\n");
  EXPECT_TRUE(ShowsLookback(result.screenshot)) << result.output;
  EXPECT_EQ(result.Variable("%0"), "0");
}

const char* const kSubroutine = "*sub\ninc %1\nreturn\n";

TEST(SystemMenuTest, RgosubRunsTheSubroutineAndItsReturnResumesTheWait) {
  const HeadlessResult result = Play(Game(kPage, kSubroutine, "rgosub *sub\n"), "1000 rclick 600 400\n1500 click\n");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%1"), "1");
  EXPECT_EQ(result.Variable("%0"), "1");
}

TEST(SystemMenuTest, WithRgosubSystemcallItemsDoNothing) {
  const HeadlessResult result =
      Play(Game("systemcall save\nsystemcall lookback\nsystemcall reset\nsystemcall windowerase\nadd %0,1", kSubroutine,
                "rgosub *sub\n"),
           "");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%0"), "1");
  EXPECT_EQ(result.Variable("%1"), "0");
}

// The subroutine keeps the start of the choice as its return position, so
// the choice is offered again after it.
TEST(SystemMenuTest, RgosubDuringAChoiceOffersTheChoiceAgain) {
  const std::string labels = std::string(kSubroutine) + "*a\nmov %0,1\nend\n*b\nmov %0,2\nend\n";
  const HeadlessResult result =
      Play(Game("select \"■■■\",*a,\"■■■\",*b", labels, "rgosub *sub\n"), "1000 rclick 600 400\n1500 click 40 58\n");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%1"), "1");
  EXPECT_EQ(result.Variable("%0"), "2");
  std::vector<int> chosen;
  for (const auto& wait : result.waits) {
    if (wait.kind == "select") chosen.push_back(wait.result);
  }
  EXPECT_EQ(chosen, (std::vector<int>{-1, 1}));
}

// Esc during a choice opens the menu over it; Esc again closes the menu and
// the choice goes on waiting.
TEST(SystemMenuTest, TheMenuOverAChoiceLeavesTheChoiceWaiting) {
  const std::string labels = "*a\nmov %0,1\nend\n*b\nmov %0,2\nend\n";
  const std::string script = Game("bg #C0C0C0,1\nselect \"■■■\",*a,\"■■■\",*b", labels, kThreeEntries);
  const HeadlessResult menu = Play(script, "1000 key esc\n");
  EXPECT_EQ(menu.screenshot.RgbAt(630, 470), kDarkened) << menu.output;
  const HeadlessResult taken = Play(script, "1000 key esc\n1500 key esc\n2000 click 40 58\n");
  EXPECT_EQ(taken.exitStatus, 0) << taken.output;
  EXPECT_EQ(taken.Variable("%0"), "2");
}

TEST(SystemMenuTest, RgosubOnAFullCallStackIsAStackError) {
  const std::string tail = "*r\ninc %5\nif %5<1000 gosub *r\n■@\nreturn\n*sub\nreturn\n";
  const HeadlessResult result = Play(Game("gosub *r", tail, "rgosub *sub\n"), "1000 rclick 600 400\n", 5000);
  EXPECT_EQ(result.exitStatus, 1) << result.output;
  ASSERT_EQ(result.boxes.size(), 1u) << result.output;
  EXPECT_EQ(result.boxes[0].caption, "スタックエラー");
  EXPECT_EQ(result.boxes[0].text.rfind("rgosub処理のせいでスタックが溢れました。\n", 0), 0u) << result.boxes[0].text;
}

// resetdlg asks in a message box; no shows the list again, yes resets the
// engine, which plays the game from its start again.
TEST(SystemMenuTest, ResetdlgAsksInAMessageBox) {
  const std::string script = Game("inc %2\nbg #C0C0C0,1\n■@\nmov %0,1", "", "rmenu \"■■■\",resetdlg\n");
  const std::string open = "1000 rclick 600 400\n1400 answer no\n1500 click " + At(1, 0) + "\n2000 key esc\n";
  const HeadlessResult no = Play(script, open);
  ASSERT_EQ(no.boxes.size(), 1u) << no.output;
  EXPECT_EQ(no.boxes[0].caption, "タイトルに戻る");
  EXPECT_EQ(no.boxes[0].text, "タイトルに戻ります。よろしいですか？");
  EXPECT_EQ(no.boxes[0].buttons, "yesno");
  EXPECT_TRUE(no.screenshot.pixels == ReadingPage().pixels);
  const HeadlessResult yes = Play(script, "1000 rclick 600 400\n1400 answer yes\n1500 click " + At(1, 0) + "\n");
  EXPECT_EQ(yes.boxes.size(), 1u) << yes.output;
  EXPECT_EQ(yes.Variable("%0"), "0");
  EXPECT_EQ(yes.waits.size(), 2u);  // the page's wait once before the reset and once after
}

TEST(SystemMenuTest, SystemcallResetNotConfirmedReturnsToTheGameRestored) {
  const HeadlessResult result = Play(Game("bg #C0C0C0,1\n■\nsystemcall reset\n@\nmov %0,1"), "1500 key esc\n");
  const HeadlessResult plain = Play(Game("bg #C0C0C0,1\n■\n@\nmov %0,1"), "");
  EXPECT_TRUE(result.screenshot.pixels == plain.screenshot.pixels) << result.output;
  EXPECT_EQ(result.Variable("%0"), "0");
}

TEST(SystemMenuTest, SystemcallSavedlgShowsTheDialogAndGoesOn) {
  const HeadlessResult result = Play(Game("systemcall savedlg \"x\",\nsystemcall loaddlg\nmov %0,1"),
                                     "1000 answer ok\n1500 answer cancel\n");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%0"), "1");
}

// rmode travels with the save: a second run that loads slot 1 (saved after
// rmode 0) ignores the right click, though its reset turned the menu on.
TEST(SystemMenuTest, RmodeIsKeptInTheSave) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(Game(
                          "savefileexist %9,1\nif %9==1 loadgame 1\nbg #C0C0C0,1\nrmode 0\nsaveoff\nsavegame 1\n■@",
                          "", kThreeEntries)));
  HeadlessOptions options;
  options.maxMs = 3000;
  const HeadlessResult saved = test_support::RunHeadless(game.Path(), options);
  ASSERT_TRUE(game.Exists("save1.dat")) << saved.output;
  const HeadlessResult loaded = test_support::RunHeadless(game.Path(), options);
  options.events = "1000 rclick 600 400\n";
  const HeadlessResult clicked = test_support::RunHeadless(game.Path(), options);
  ASSERT_EQ(clicked.screenshot.width, 640) << clicked.output;
  EXPECT_TRUE(clicked.screenshot.pixels == loaded.screenshot.pixels);
  EXPECT_EQ(clicked.screenshot.RgbAt(5, 5), loaded.screenshot.RgbAt(5, 5));
}

// The slot list starts on a freshly darkened screen: with three slots its
// lines lie below the menu's first entry (y 212), which must not show through.
TEST(SystemMenuTest, AShortSlotListHidesTheMenuItOpenedFrom) {
  const HeadlessResult result =
      Play(Game(kPage, "", std::string("savenumber 3\n") + kThreeEntries), "1000 rclick 600 400\n1500 click " + At(3, 0) + "\n");
  ASSERT_EQ(result.screenshot.width, 640) << result.output;
  EXPECT_FALSE(EntryShows(result.screenshot, 3, 0, kMenuGrey));
  EXPECT_FALSE(EntryShows(result.screenshot, 3, 0, kWhite));
  EXPECT_EQ(result.screenshot.RgbAt(320, 226), kDarkened);
  bool slotLine = false;  // the first slot, without a file, in its own colour
  for (int y = EntryTop(3, 1); y < EntryTop(3, 1) + 28; ++y)
    for (int x = kListLeft; x < kListRight; ++x) slotLine = slotLine || result.screenshot.RgbAt(x, y) != kDarkened;
  EXPECT_TRUE(slotLine);
}

TEST(SystemMenuTest, CommandErrors) {
  ExpectErrors({{"systemcall menu", "エラー", "systemcall命令へのパラメータが間違っています。", 4},
                {"systemcall end", "エラー", "systemcall命令へのパラメータが間違っています。", 4}});
  ExpectErrors({{"", "エラー", "rmenu命令へのパラメータが間違っています。", 2}}, "", "rmenu \"■\",save,\"■\",savedlg\n");
  std::string tooMany = "rmenu \"■\",save";
  for (int k = 0; k < 50; ++k) tooMany += ",\"■\",load";
  ExpectErrors({{"", "エラー", "rmenuの項目が多すぎます。", 2}}, "", tooMany + "\n");
}

}  // namespace
