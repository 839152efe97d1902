// The click wait's auto mode and its hooks for the system menu and the
// lookback, in process on the virtual clock: the player's input arrives on
// a later tick of the 30 ms timer, as it would while the wait rests.
#include <gtest/gtest.h>

#include "core/input_flags.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "tests/support/hidden_main_window.h"
#include "textwindow/click_wait.h"
#include "textwindow/text_window.h"
#include "textwindow/wait_modes.h"

namespace {

constexpr uintptr_t kTickTimer = 77;

struct Input {
  uint32_t message = 0;  // 0: none
  platform::WParam wParam = 0;
};

Input pendingInput;
bool clickLater = false;
int ticks = 0;
int menuCalls = 0;
int menuItem = 0;
int lookbackCalls = 0;

// The input reaches the queue on the third timer tick (about 90 ms in);
// the left click that ends the wait, when asked for, on the tenth (300 ms).
void PostInputOnLaterTicks() {
  ++ticks;
  if (ticks == 3 && pendingInput.message != 0)
    platform::PostMessage(mainWindow->window, pendingInput.message, pendingInput.wParam, 0);
  if (ticks == 10 && clickLater) platform::PostMessage(mainWindow->window, platform::WM_LBUTTONUP, 0, 0);
}

class ClickWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::OpenHiddenMainWindow(640, 480);
    platform::SetTimer(mainWindow->window, kTickTimer, 30);
    test_support::onTimerTick = PostInputOnLaterTicks;
    clickWaitSeams.runSystemMenu = [](int item) {
      ++menuCalls;
      menuItem = item;
    };
    clickWaitSeams.showLookback = [] { ++lookbackCalls; };
    pendingInput = {};
    ticks = menuCalls = lookbackCalls = 0;
    menuItem = 0;
    inputFlags.skipMode = inputFlags.autoClickOn = inputFlags.autoMode = 0;
    clickLater = true;
    *clickWaitSeams.rightClickMode = 1;
    textWindow.clickWaitKind = 1;
  }
  void TearDown() override {
    platform::KillTimer(mainWindow->window, kTickTimer);
    test_support::onTimerTick = nullptr;
    inputFlags.autoMode = 0;
    textWindow.clickWaitKind = 0;
  }

  // How long the click wait lasted in virtual ms.
  uint32_t TimedClickWait() {
    const uint32_t start = platform::TimeGetTime();
    WaitForClickWithCursor();
    return platform::TimeGetTime() - start;
  }
};

TEST_F(ClickWaitTest, AutoModeEndsTheWaitAfterItsTimeOrItsTimePerCharacter) {
  clickLater = false;  // a click would end auto mode
  inputFlags.autoMode = 1;
  waitModes.autoModeWait = 500;
  EXPECT_NEAR(TimedClickWait(), 500, 10);
  waitModes.autoModeWait = -100;
  textWindow.lastTextChars = 20;
  EXPECT_NEAR(TimedClickWait(), 2000, 10);
}

struct HookCase {
  const char* name;
  Input input;
  int32_t rightClickMode;
  int32_t autoclick;  // autoclick ms, 0 off
  int menuCalls;
  int lookbackCalls;
  bool endsAtOnce;  // else it ends by the click (or autoclick) after about 300 ms
};

class ClickWaitHookTest : public ClickWaitTest, public ::testing::WithParamInterface<HookCase> {};

TEST_P(ClickWaitHookTest, TheRightClickOpensTheMenuAndTheWheelForwardTheLookback) {
  const HookCase& c = GetParam();
  pendingInput = c.input;
  *clickWaitSeams.rightClickMode = c.rightClickMode;
  if (c.autoclick) {
    clickLater = false;
    inputFlags.autoClickOn = 1;
    waitModes.autoClickMs = c.autoclick;
  }
  const uint32_t lasted = TimedClickWait();
  inputFlags.autoClickOn = 0;
  EXPECT_EQ(menuCalls, c.menuCalls);
  if (c.menuCalls) {
    EXPECT_EQ(menuItem, -1);
  }
  EXPECT_EQ(lookbackCalls, c.lookbackCalls);
  if (c.endsAtOnce) EXPECT_LT(lasted, 200u);
  else EXPECT_NEAR(lasted, 300, 20);
}

const platform::WParam kWheelForward = platform::MakeWParam(0, 120);
const platform::WParam kWheelBack = platform::MakeWParam(0, static_cast<uint16_t>(-120));

INSTANTIATE_TEST_SUITE_P(
    Inputs, ClickWaitHookTest,
    ::testing::Values(HookCase{"menu", {platform::WM_RBUTTONUP, 0}, 1, 0, 1, 0, false},
                      HookCase{"rgosub", {platform::WM_RBUTTONUP, 0}, 2, 0, 1, 0, true},
                      HookCase{"autoclick", {platform::WM_RBUTTONUP, 0}, 1, 300, 0, 0, false},
                      HookCase{"wheelForward", {platform::WM_MOUSEWHEEL, kWheelForward}, 1, 0, 0, 1, false},
                      HookCase{"wheelBack", {platform::WM_MOUSEWHEEL, kWheelBack}, 1, 0, 0, 0, false}),
    [](const ::testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

}  // namespace
