// Saving and loading through the system menu as a player does it, with the
// engine's own slot menu and yes/no box: the right click, the save entry,
// slot 2, "はい" by click; later the load entry shows slot 2 as a usable
// line and a click on it, answered yes, brings the saved game back.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/script_text.h"

namespace {

using test_support::Bitmap;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

const char* const kMenu = "rmenu \"セーブ\",save,\"ロード\",load\n";
// %1 is 1 at the first wait's save point and 2 at the second wait.
const char* const kGame = "bg #C0C0C0,1\nmov %1,1\n■@\nmov %1,2\n■@\nmov %3,9\n";

// 640 x 480, the 26 x 28 menu font. The two entries: rows from 212 and 240.
const char* const kSaveEntry = "320 226";
const char* const kLoadEntry = "320 254";
// Nine slot lines from y = 240 - (9 / 2 - 1) x 28 = 156, 28 apart.
int SlotTop(int slot) { return 156 + (slot - 1) * 28; }
std::string Slot(int slot) { return "320 " + std::to_string(SlotTop(slot) + 14); }
// "はい　" at x = 320 - 4 x 26, on the answer row y = 240 + 28.
const char* const kYes = "250 280";

constexpr uint32_t kUsableSlot = 0xAAAAAA;
constexpr uint32_t kEmptySlot = 0x555599;

bool LineShows(const Bitmap& shot, int top, uint32_t rgb) {
  for (int y = top; y < top + 28; ++y) {
    for (int x = 100; x < 540; ++x) {
      if (shot.RgbAt(x, y) == rgb) return true;
    }
  }
  return false;
}

HeadlessResult Play(const test_support::GameFolder& game, const std::string& events, long maxMs) {
  HeadlessOptions options;
  options.events = events;
  options.maxMs = maxMs;
  return test_support::RunHeadless(game.Path(), options);
}

const std::string kSaveInSlot2 = std::string("1000 rclick 600 400\n1300 click ") + kSaveEntry + "\n1600 click " +
                                 Slot(2) + "\n1900 click " + kYes + "\n";

TEST(SystemMenuSaveLoadTest, SavingIntoSlot2WritesItsFile) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(game_script::Game(kGame, "", kMenu)));
  const HeadlessResult saved = Play(game, kSaveInSlot2, 2500);
  EXPECT_TRUE(std::filesystem::exists(game.Path() + "/save2.dat")) << saved.output;
  EXPECT_FALSE(std::filesystem::exists(game.Path() + "/save1.dat"));
  EXPECT_EQ(saved.Variable("%1"), "1");  // the game waits at its first page again
}

TEST(SystemMenuSaveLoadTest, TheLoadMenuOffersTheSavedSlotAndLoadsIt) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(game_script::Game(kGame, "", kMenu)));
  // Save, then read on to the second page (%1 = 2) and open the load menu.
  const std::string toLoadMenu =
      kSaveInSlot2 + "2300 click 320 400\n2600 rclick 600 400\n2900 click " + kLoadEntry + "\n";
  const HeadlessResult menu = Play(game, toLoadMenu, 3200);
  EXPECT_EQ(menu.Variable("%1"), "2") << menu.output;
  EXPECT_TRUE(LineShows(menu.screenshot, SlotTop(2), kUsableSlot));
  EXPECT_FALSE(LineShows(menu.screenshot, SlotTop(2), kEmptySlot));
  EXPECT_TRUE(LineShows(menu.screenshot, SlotTop(1), kEmptySlot));

  // The slot taken and "はい" clicked: the game is back at its first page.
  std::filesystem::remove(game.Path() + "/save2.dat");
  const HeadlessResult loaded =
      Play(game, toLoadMenu + "3200 click " + Slot(2) + "\n3500 click " + kYes + "\n", 4000);
  EXPECT_EQ(loaded.Variable("%1"), "1") << loaded.output;
  EXPECT_EQ(loaded.Variable("%3"), "0");
}

}  // namespace
