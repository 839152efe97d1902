// Click and timer traps on the headless virtual clock with scripted clicks,
// the trap variants' input flags, lr_trap_value's +1/-1 and the stopwatch.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/window_procedure.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "platform/backend.h"
#include "platform/headless/headless_config.h"
#include "platform/input.h"
#include "platform/window.h"
#include "tests/interpreter/interpreter_host.h"
#include "tests/support/game_script.h"

namespace {

using game_script::ExpectError;
using game_script::Game;
using game_script::RunScript;

// The game reaches *start about half a second into the virtual clock; the
// scripted times below count from the process start.
constexpr const char* kSpin = "\n*spin\ngettimer %2:if %2<2000 goto *spin\nmov %4,1";
// The trap target sets %3, stores the timer in %6 and ends the game. A trap that fires therefore
// leaves %4 at 0, while a spin that finishes sets %4.
constexpr const char* kTrapTarget = "*t\nmov %3,1:gettimer %6:end\n";

// Events are "time event" lines on the virtual clock. %3=1 means the trap jumped. r_trap does not
// fire on this click, and trap off cancels. A stopped trap keeps the click until resume, so %5
// stays 0; without a click, resume passes on. A pending timer trap keeps the click trap idle. A
// stopped timer trap fires at its resume.
TEST(TrapCommandsTest, TrapsFireBetweenStatementsAndHoldWhileStopped) {
  struct Case {
    std::string start;
    const char* events;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {std::string("resettimer:trap *t") + kSpin, "1000 click\n", {{"%3", "1"}, {"%4", "0"}}},
      {std::string("resettimer:lr_trap *t") + kSpin, "1000 click\n", {{"%3", "1"}, {"%4", "0"}}},
      {std::string("resettimer:r_trap *t") + kSpin, "1000 click\n", {{"%3", "0"}, {"%4", "1"}}},
      {std::string("resettimer:trap *t:trap off") + kSpin, "1000 click\n", {{"%3", "0"}, {"%4", "1"}}},
      // A click made before the trap is armed never fires it.
      {std::string("resettimer\n*w\ngettimer %2:if %2<1000 goto *w\ntrap *t") + kSpin, "700 click\n",
       {{"%3", "0"}, {"%4", "1"}}},
      // Stopped, the trap keeps the click and jumps at the resume.
      {"resettimer:trap *t:trap stop\n*spin\ngettimer %2:if %2<1500 goto *spin\nmov %4,1:trap resume\nmov %5,1",
       "1000 click\n", {{"%3", "1"}, {"%4", "1"}, {"%5", "0"}}},
      {"resettimer:trap *t:trap stop\n*spin\ngettimer %2:if %2<1500 goto *spin\nmov %4,1:trap resume\nmov %5,1", "",
       {{"%3", "0"}, {"%4", "1"}, {"%5", "1"}}},
      // While a timer trap is set the click trap is idle.
      {std::string("resettimer:trap *t:timertrap *t,50000") + kSpin, "1000 click\n", {{"%3", "0"}, {"%4", "1"}}},
      {"resettimer:timertrap *t,300\n*spin\ngettimer %2:if %2<2000 goto *spin\nmov %4,1", "",
       {{"%3", "1"}, {"%4", "0"}}},
      {"resettimer:timertrap *t,300:timertrap stop\n*spin\ngettimer %2:if %2<1000 goto *spin\nmov %4,1:timertrap "
       "resume\nmov %5,1",
       "", {{"%3", "1"}, {"%4", "1"}, {"%5", "0"}}},
      {std::string("resettimer:timertrap *t,300:timertrap off") + kSpin, "", {{"%3", "0"}, {"%4", "1"}}},
  };
  // Each case gets its own scripted events and must still exit with status 0, since every path
  // ends at end or at the close of the script.
  for (const Case& c : cases) {
    game_script::HeadlessOptions options;
    options.events = c.events;
    auto result = RunScript(Game(c.start, kTrapTarget), options);
    EXPECT_EQ(result.exitStatus, 0) << c.start << result.output;
    for (const auto& [name, value] : c.expected) EXPECT_EQ(result.Variable(name), value) << c.start << " " << name;
  }
}

// The spin never leaves on its own, so only the 300 ms timer trap ends the game. gettimer in *t
// must read from 300 up to 319, so the jump comes within 20 ms of its due time.
TEST(TrapCommandsTest, TheTimerTrapAndTheStopwatchFollowTheClock) {
  auto result = RunScript(Game("resettimer:timertrap *t,300\n*spin\ngoto *spin", kTrapTarget));
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  int fired = std::stoi(result.Variable("%6"));
  EXPECT_GE(fired, 300);
  EXPECT_LT(fired, 320);
}

// One case: a trap command and the rightOnly, rightClick and onSkip flags expected after it runs.
TEST(TrapCommandsTest, TheVariantsChooseTheInputsThatFire) {
  struct Case {
    const char* command;
    int32_t rightOnly, rightClick, onSkip;
  } cases[] = {
      // Every flag starts at 1: lr_trap and r_trap keep the skip flag.
      {"trap *t", 0, 0, 0}, {"lr_trap *t", 0, 1, 1}, {"r_trap *t", 1, 0, 1},
      {"lr_trap2 *t", 0, 1, 1}, {"trap off", 0, 0, 0},
  };
  for (const Case& c : cases) {
    interpreter_test::InterpreterHost host;
    ASSERT_TRUE(host.SetScript(std::string(c.command) + "\n*t\n"));
    // All flags are set to 1 first, so each command's clearing is visible: trap and trap off clear
    // all three, lr_trap and lr_trap2 clear only rightOnly, and r_trap clears only rightClick.
    trapRightOnly = trapRightClick = trapOnSkip = 1;
    char name[256];
    // Only the first command is read and dispatched directly, so the jump target *t is never run.
    ASSERT_TRUE(host.Try([&] {
      ReadCommandName(name);
      DispatchCommand(name, 0);
    }));
    EXPECT_EQ(trapRightOnly, c.rightOnly) << c.command;
    EXPECT_EQ(trapRightClick, c.rightClick) << c.command;
    EXPECT_EQ(trapOnSkip, c.onSkip) << c.command;
  }
  // trap2 starts from mixed flags: it sets the skip flag, leaves the button flags as they were,
  // and stores its label without the '*'.
  interpreter_test::InterpreterHost host;
  ASSERT_TRUE(host.SetScript("trap2 *t\n*t\n"));
  trapRightOnly = 1;
  trapRightClick = 0;
  trapOnSkip = 0;
  char name[256];
  ASSERT_TRUE(host.Try([&] {
    ReadCommandName(name);
    DispatchCommand(name, 0);
  }));
  EXPECT_EQ(trapOnSkip, 1);
  EXPECT_EQ(trapRightOnly, 1);  // trap2 keeps the button flags
  EXPECT_EQ(trapLabel.c_str(), std::string("t"));
}

// lr_trap_value arms the window procedure: the next release sets the variable.
TEST(TrapCommandsTest, TheClickResultIsOneForLeftAndMinusOneForRight) {
  using namespace platform;
  // A real MainWindow with MainWindowProc is built on the default headless backend, so the mouse
  // events pass through the same window procedure the game uses.
  headless::Configure(headless::Config{});
  MainWindow application;
  mainWindow = &application;
  WindowSpec spec;
  spec.procedure = MainWindowProc;
  spec.clientWidth = 640;
  spec.clientHeight = 480;
  application.window = CreateWindow(spec);
  ShowWindow(application.window, SW_SHOWNORMAL);
  struct Case {
    const char* script;
    unsigned button;
    const char* expected;
  } cases[] = {
      {"lr_trap_value %7\n", VK_LBUTTON, "1"},
      {"lr_trap_value %7\n", VK_RBUTTON, "-1"},
      {"lr_trap_value %7:lr_trap_value off\n", VK_LBUTTON, "0"},
  };
  // %7 is preset to 5, and each command on the line is dispatched in turn, stepping over ':',
  // until the line feed.
  for (const Case& c : cases) {
    interpreter_test::InterpreterHost host;
    ASSERT_TRUE(host.SetScript(c.script));
    numVars[7] = 5;
    char name[256];
    ASSERT_TRUE(host.Try([&] {
      while (CurrentScriptByte() != '\n') {
        if (CurrentScriptByte() == ':') ++scriptPos;
        ReadCommandName(name);
        DispatchCommand(name, 0);
      }
    }));
    // Press, then release, and pump until no message is left. Left writes 1 and right writes -1.
    // After lr_trap_value off the variable reads 0 rather than 5. Every case leaves clickResultOn
    // cleared.
    core::OnMouseButton(application.window, c.button, true, 10, 20);
    core::OnMouseButton(application.window, c.button, false, 10, 20);
    while (application.PumpOneMessage()) {
    }
    EXPECT_EQ(std::to_string(numVars[7]), c.expected) << c.script << c.button;
    EXPECT_EQ(inputFlags.clickResultOn, 0);
  }
  mainWindow = nullptr;  // dropped without WM_DESTROY, which would end the process
  // The click flags are cleared so later tests do not see these clicks.
  inputFlags.leftClicked = inputFlags.rightClicked = 0;
}

// Each bad operand ends the game with the listed caption and message. The lr_trap_value error uses
// the getclick wording, and a missing comma in timertrap gives the syntax-error caption.
TEST(TrapCommandsTest, BadTrapOperandsAreErrors) {
  const char* kTrapWords = "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。";
  struct Case {
    const char* start;
    const char* caption;
    const char* message;
  } cases[] = {
      {"trap 5", "エラー", kTrapWords},
      {"lr_trap later", "エラー", kTrapWords},
      {"timertrap pause",
       "エラー", "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
      {"timertrap *t 100", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"lr_trap_value $1", "エラー", "getclick命令の引数は数字変数です"},
      {"gettimer $1", "構文エラー", "gettimerの引数は数字変数です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ExpectError(RunScript(Game(c.start, kTrapTarget)), c.caption, c.message, 4);
  }
}

}  // namespace
