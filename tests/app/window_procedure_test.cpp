// The window procedure's input rules, fed as messages through the engine's
// own pumps on a headless main window: clicks in skip and auto mode, Space and
// Enter, the character keys, the wheel, Alt+Enter and the full-screen retries,
// and closing with its question.
#include <gtest/gtest.h>

#include "app/full_screen.h"
#include "app/window_procedure.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "platform/backend.h"
#include "platform/headless/headless_config.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

using namespace platform;

// Every test gets a fresh headless main window of 640 by 480 whose messages go to MainWindowProc;
// the input flags that the procedure sets are process-wide, which is why TearDown clears them.
class WindowProcedureTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(headless::Config{}); }
  void TearDown() override {
    // Dropped without WM_DESTROY, which would end the process.
    mainWindow = nullptr;
    // inputFlags is global, so without this reset a click or a mode left over from one test would
    // be seen by the next.
    inputFlags.leftClicked = inputFlags.rightClicked = inputFlags.skipMode = inputFlags.autoMode = 0;
    inputFlags.reportEnter = 0;
  }
  void Open(const headless::Config& config) {
    headless::Configure(config);
    mainWindow = &application;
    // This row binds Alt+Enter to kToggleFullScreenCommand, and the Alt+Enter test depends on it.
    accelTable = {{VK_RETURN, ACCEL_ALT, kToggleFullScreenCommand}};
    WindowSpec spec;
    spec.procedure = MainWindowProc;
    spec.clientWidth = 640;
    spec.clientHeight = 480;
    application.window = CreateWindow(spec);
    ShowWindow(application.window, SW_SHOWNORMAL);
    // Draining the queue here leaves each test starting from no pending messages.
    Pump();
  }
  // Runs until PumpOneMessage reports nothing left, so every message a helper posted has been
  // handled before the test checks any state.
  void Pump() {
    while (application.PumpOneMessage()) {
    }
  }
  // A press and a release at (10, 20); the first test expects this position in clickPosX and
  // clickPosY.
  void Click(unsigned button) {
    core::OnMouseButton(application.window, button, true, 10, 20);
    core::OnMouseButton(application.window, button, false, 10, 20);
    Pump();
  }
  void Key(unsigned vk) {
    core::OnKey(application.window, vk, true, core::CharacterForKey(vk, false, false));
    core::OnKey(application.window, vk, false, 0);
    Pump();
  }
  MainWindow application;
};

// With either mode on, a click of either button must only end the mode. The two clicks after the
// loops, made with both modes off, must set leftClicked and rightClicked and store the position.
TEST_F(WindowProcedureTest, ReleaseInSkipOrAutoModeOnlyEndsTheMode) {
  for (int32_t* mode : {&inputFlags.skipMode, &inputFlags.autoMode}) {
    for (unsigned button : {VK_LBUTTON, VK_RBUTTON}) {
      *mode = 1;
      Click(button);
      EXPECT_EQ(*mode, 0);
      EXPECT_EQ(inputFlags.leftClicked, 0);
      EXPECT_EQ(inputFlags.rightClicked, 0);
    }
  }
  Click(VK_LBUTTON);
  EXPECT_EQ(inputFlags.leftClicked, 1);
  Click(VK_RBUTTON);
  EXPECT_EQ(inputFlags.rightClicked, 1);
  EXPECT_EQ(inputFlags.clickPosX, 10);
  EXPECT_EQ(inputFlags.clickPosY, 20);
}

TEST_F(WindowProcedureTest, SpaceAndEnterCountAsClicksAndAnyCharacterEndsSkip) {
  struct Case {
    unsigned key;
    int32_t getEnter;
    int32_t clicked;
  } cases[] = {{VK_SPACE, 0, 1}, {VK_RETURN, 0, 1}, {VK_RETURN, 1, 0}, {VK_SPACE, 1, 1}, {'X', 0, 0}};
  for (const auto& c : cases) {
    inputFlags.leftClicked = 0;
    inputFlags.skipMode = 1;
    inputFlags.reportEnter = c.getEnter;
    Key(c.key);
    EXPECT_EQ(inputFlags.leftClicked, c.clicked) << c.key;
    EXPECT_EQ(inputFlags.skipMode, 0) << c.key;
  }
}

TEST_F(WindowProcedureTest, WheelDeltaGoesIntoTheLastInput) {
  // The delta of -240 must reach lastInputX unchanged, with the wheel message recorded in
  // lastMessage.
  core::OnWheel(application.window, -240, 0, 0);
  Pump();
  EXPECT_EQ(application.lastInputX, -240);
  EXPECT_EQ(application.lastMessage, WM_MOUSEWHEEL);
}

TEST_F(WindowProcedureTest, AltEnterTogglesFullScreen) {
  // The same chord is sent twice: the first must enter full screen and the second must leave it,
  // and the flag and the window's own state must agree each time.
  for (int expected : {1, 0}) {
    core::OnKey(application.window, VK_MENU, true, 0);
    core::OnKey(application.window, VK_RETURN, true, '\r');
    core::OnKey(application.window, VK_RETURN, false, 0);
    core::OnKey(application.window, VK_MENU, false, 0);
    Pump();
    EXPECT_EQ(application.fullScreen, expected);
    EXPECT_EQ(IsFullscreen(application.window), expected == 1);
  }
}

TEST_F(WindowProcedureTest, FullScreenTriesTwiceAndLeavingTriesTenTimes) {
  struct Case {
    int failures;
    unsigned command;
    int32_t startFull;
    int32_t endFull;
  } cases[] = {
      {1, kFullScreenCommand, 0, 1}, {2, kFullScreenCommand, 0, 0},
      {9, kWindowedCommand, 1, 0},   {10, kWindowedCommand, 1, 0},
  };
  // Entering is tried twice, so one failure still ends in full screen and two leave the window as
  // it was. Leaving is tried ten times, so nine failures still leave, and after ten the flag reads
  // 0 anyway.
  for (const auto& c : cases) {
    SetFullscreen(application.window, c.startFull == 1);
    application.fullScreen = c.startFull;
    headless::Config config;
    config.fullscreenFailures = c.failures;
    headless::Configure(config);
    PostMessage(application.window, WM_COMMAND, c.command, 0);
    Pump();
    EXPECT_EQ(application.fullScreen, c.endFull) << c.failures;
    // Ten failed attempts to leave keep the display as it was.
    EXPECT_EQ(IsFullscreen(application.window), c.failures == 10 || c.endFull == 1) << c.failures;
    // displaySwitching must be back at 0 after every attempt, whether or not it succeeded.
    EXPECT_EQ(inputFlags.displaySwitching, 0);
  }
}

TEST_F(WindowProcedureTest, CloseAnsweredNoKeepsRunningAndYesEndsTheProcess) {
  headless::Config config;
  headless::ScriptedEvent no;
  no.kind = headless::ScriptedEvent::Kind::Answer;
  no.answer = IDNO;
  config.events = {no};
  // The window is opened again so that the scripted No is in the headless config; the first close
  // is answered with it, and the window must survive.
  Open(config);
  PostMessage(application.window, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_TRUE(IsWindow(application.window));
  // A playback timer is running when the second close arrives. That close has no scripted answer
  // left and must end the process with status 0, which EXPECT_EXIT checks in a child process.
  SetTimer(application.window, kPlaybackTimerId, kPlaybackTimerMs);
  EXPECT_EXIT(
      {
        PostMessage(application.window, WM_CLOSE, 0, 0);
        Pump();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
