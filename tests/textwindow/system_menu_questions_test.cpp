// The system menu's questions, in process on the virtual clock with the
// yes/no box and the slot menu answered by the test: no from the menu shows
// the list again, no from systemcall returns with the page as it was, a
// save writes the slot the slot menu chose, a load of a slot without a file
// puts the screen back and loads nothing. The player's clicks on the list
// arrive on the ticks of a 30 ms timer, as they would while the list waits.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/main_window.h"
#include "graphics/compose_screen.h"
#include "graphics/play_effect.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/script_buffer.h"
#include "persist/save_points.h"
#include "platform/messages.h"
#include "tests/support/game_folder.h"
#include "tests/support/hidden_main_window.h"
#include "textwindow/menu_dialog_seams.h"
#include "textwindow/right_click_settings.h"
#include "textwindow/system_menu.h"
#include "textwindow/text_window.h"
#include "textwindow/text_window_seams.h"
#include "textwindow/window_operations.h"

namespace {

constexpr uintptr_t kTickTimer = 78;
// One entry of six bytes: x 281 .. 359, y 240 .. 268.
constexpr int kEntryX = 300;
constexpr int kEntryY = 254;
constexpr const char* kLabel = "LABEL";
const std::string kSaveQuestion = std::string(kLabel) + "\x82\xC9\x83Z\x81[\x83u\x82\xB5\x82\xDC\x82\xB7\x81" "B"
                                  "\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81H";  // にセーブします。よろしいですか？
const std::string kResetQuestion =
    "\x83\x8A\x83Z\x83" "b\x83g\x82\xB5\x82\xDC\x82\xB7\x81" "B\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82"
    "\xA9\x81H";  // リセットします。よろしいですか？

std::deque<std::pair<uint32_t, platform::LParam>> pendingInput;
std::deque<int> answers;
std::vector<std::string> questions;
int slotAnswer = -1;

void PostNextInputOnTick() {
  if (pendingInput.empty()) return;
  platform::PostMessage(mainWindow->window, pendingInput.front().first, 0, pendingInput.front().second);
  pendingInput.pop_front();
}

void ClickEntry() {
  const platform::LParam at = platform::MakeLParam(kEntryX, kEntryY);
  pendingInput.push_back({platform::WM_MOUSEMOVE, at});
  pendingInput.push_back({platform::WM_LBUTTONUP, at});
}

class SystemMenuQuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::OpenHiddenMainWindow(640, 480);
    for (Sprite* s : {&displaySurface, &newSurface, &backgroundSurface, &tempSurface}) {
      // Earlier tests in the same process may have left smaller surfaces.
      if (!s->HasImage() || s->dib.width != 640 || s->dib.height != 480) s->CreateSurface(640, 480, 24);
    }
    BindTextWindowSeams();
    ApplyTextFullStartDefaults();
    RebuildTextLayer();
    ResetTextWindow();
    platform::SetTimer(mainWindow->window, kTickTimer, 30);
    test_support::onTimerTick = PostNextInputOnTick;
    kept_ = menuDialogSeams;
    menuDialogSeams.askYesNo = [](const char* question) {
      questions.emplace_back(question);
      const int answer = answers.empty() ? -1 : answers.front();
      if (!answers.empty()) answers.pop_front();
      return answer;
    };
    menuDialogSeams.chooseSaveSlot = [](int, char* label) {
      std::strcpy(label, kLabel);
      const int slot = slotAnswer;
      slotAnswer = -1;  // the second time round: cancelled
      return slot;
    };
    pendingInput.clear();
    answers.clear();
    questions.clear();
    slotAnswer = -1;
    resetPending = resetRequested = 0;
    TextWindow& tw = textWindow;
    tw.gameLoaded = 0;
    // A page: a white square of ink in the text layer and its coverage.
    tw.textLayerSurface.FillSurfaceRect(30, 30, 60, 60, 0xFFFFFF);
    for (int y = 30; y < 60; ++y) std::memset(tw.textAlphaMap + (479 - y) * 640 + 30, 255, 30);
    tw.textWindowVisible = tw.textWindowDrawn = 1;
    ComposeWholeScreen();
    PlayEffect(1, 0, nullptr, nullptr);
    page_.assign(displaySurface.dib.bits, displaySurface.dib.bits + 640 * 480 * 3);
    alpha_.assign(tw.textAlphaMap, tw.textAlphaMap + 640 * 480);
  }
  void TearDown() override {
    platform::KillTimer(mainWindow->window, kTickTimer);
    test_support::onTimerTick = nullptr;
    menuDialogSeams = kept_;
    rightClickSettings = RightClickSettings{};
    resetPending = 0;
  }

  void MenuOf(int code) {
    RightClickSettings& rc = rightClickSettings;
    rc.rightClickMode = kRightClickMenu;
    rc.rightMenuEntries[0] = "\x81\xA1\x81\xA1\x81\xA1";  // ■■■
    rc.rightMenuCodes[0] = code;
    rc.rightMenuCount = 1;
  }

  void ExpectPageBack() const {
    EXPECT_EQ(textWindow.systemMenuActive, 0);
    EXPECT_TRUE(std::equal(alpha_.begin(), alpha_.end(), textWindow.textAlphaMap));
    EXPECT_TRUE(std::equal(page_.begin(), page_.end(), displaySurface.dib.bits));
  }

  MenuDialogSeams kept_{};
  std::vector<uint8_t> page_, alpha_;
};

TEST_F(SystemMenuQuestionsTest, NoFromTheMenuShowsTheListAgain) {
  MenuOf(kMenuItemReset);
  answers = {0, 1};
  ClickEntry();
  ClickEntry();
  RunSystemMenu(kMenuItemRightClick);
  EXPECT_EQ(questions, (std::vector<std::string>{kResetQuestion, kResetQuestion}));
  EXPECT_EQ(resetPending, 1);
  EXPECT_EQ(textWindow.systemMenuActive, 0);
}

TEST_F(SystemMenuQuestionsTest, NoFromSystemcallReturnsWithThePageAsItWas) {
  rightClickSettings.systemCallPending = 1;
  answers = {0};
  RunSystemMenu(kMenuItemReset);
  EXPECT_EQ(questions, std::vector<std::string>{kResetQuestion});
  EXPECT_EQ(resetPending, 0);
  EXPECT_EQ(textWindow.textWindowVisible, 1);
  ExpectPageBack();
}

TEST_F(SystemMenuQuestionsTest, ASaveFromTheMenuWritesTheChosenSlot) {
  test_support::ScopedGameFolder folder;
  InstallScriptText("mov %0,1\n");
  CaptureSaveState();
  MenuOf(kMenuItemSave);
  slotAnswer = 2;
  answers = {1};
  ClickEntry();
  RunSystemMenu(kMenuItemRightClick);
  EXPECT_EQ(questions, std::vector<std::string>{kSaveQuestion});
  EXPECT_TRUE(folder.Exists("save3.dat"));
  EXPECT_FALSE(folder.Exists("save2.dat"));
  ExpectPageBack();
}

// The slot's file is gone: nothing is loaded and the game goes on.
TEST_F(SystemMenuQuestionsTest, ALoadOfASlotWithoutAFileRestoresTheScreen) {
  test_support::ScopedGameFolder folder;
  MenuOf(kMenuItemLoad);
  slotAnswer = 4;
  answers = {1};
  ClickEntry();
  RunSystemMenu(kMenuItemRightClick);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(textWindow.gameLoaded, 0);
  ExpectPageBack();
}

TEST_F(SystemMenuQuestionsTest, CancellingTheListRestoresTheScreen) {
  MenuOf(kMenuItemSave);
  pendingInput.push_back({platform::WM_RBUTTONUP, platform::MakeLParam(kEntryX, kEntryY)});
  RunSystemMenu(kMenuItemRightClick);
  EXPECT_TRUE(questions.empty());
  ExpectPageBack();
}

}  // namespace
