// Launching programs: the command line split into an argument vector with no
// shell in between, programs of the game folder, and the report channel that
// always ends a wait.
#include "shell/plugin_launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/clock.h"
#include "platform/headless/headless_config.h"
#include "platform/launch.h"
#include "platform/window.h"
#include "shell/main_window.h"
#include "tests/support/game_folder.h"

using test_support::ScopedGameFolder;

namespace {

using Args = std::vector<std::string>;

TEST(PluginLaunch, CommandLinesSplitIntoArguments) {
  struct Case {
    const char* line;
    Args args;
  };
  const Case cases[] = {
      {"tool.exe", {"tool.exe"}},
      {"  tool.exe  -a\tb ", {"tool.exe", "-a", "b"}},
      {"\"my tool.exe\" \"two words\" x\"y z\"", {"my tool.exe", "two words", "xy z"}},
      {"a \"\" b", {"a", "", "b"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

// Runs the command line with a report channel; the message, or 0 on timeout.
uint32_t LaunchAndWaitForReport(const std::string& line, bool* started) {
  auto promise = std::make_shared<std::promise<uint32_t>>();
  std::future<uint32_t> report = promise->get_future();
  *started = platform::LaunchProgram(line, [promise](uint32_t message) { promise->set_value(message); });
  if (!*started || report.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return 0;
  return report.get();
}

void WriteScript(const std::string& name, const std::string& body) {
  std::ofstream(name) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(name, std::filesystem::perms::owner_all);
}

TEST(PluginLaunch, ProgramsReportThroughTheirChannel) {
  ScopedGameFolder folder;
  WriteScript("Report.SH", "echo hello >&$OMBREL_NOTIFY_FD; echo 1044 >&$OMBREL_NOTIFY_FD; sleep 0");
  WriteScript("quiet.sh", "exit 3");
  bool started = false;
  EXPECT_EQ(LaunchAndWaitForReport("report.sh", &started), kWinexecEnd) << "found in the game folder in any case";
  EXPECT_TRUE(started);
  EXPECT_EQ(LaunchAndWaitForReport("quiet.sh", &started), kWinexecGoOn) << "ending without a report is go on";
  EXPECT_FALSE(platform::LaunchProgram("no-such-program-here.exe", [](uint32_t) {}));
}

TEST(PluginLaunch, NoShellInterpretsTheCommandLine) {
  ScopedGameFolder folder;
  bool started = false;
  ASSERT_EQ(LaunchAndWaitForReport("touch \"a b\" c;d $HOME", &started), kWinexecGoOn);
  EXPECT_TRUE(std::filesystem::exists("a b"));
  EXPECT_TRUE(std::filesystem::exists("c;d"));
  EXPECT_TRUE(std::filesystem::exists("$HOME"));
}

TEST(PluginLaunch, WinexecWithoutWaitReturnsAtOnce) {
  ScopedGameFolder folder;
  int stops = 0;
  static int* counter = &stops;
  winexecStopAudio = [] { ++*counter; };
  RunProgram("touch started", 0);
  winexecStopAudio = nullptr;
  EXPECT_EQ(stops, 1);
  for (int i = 0; i < 500 && !std::filesystem::exists("started"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists("started"));
}

// winexec with its wait, pumping a headless main window until the program
// reports; ending the engine destroys the window (and so the process).
class WinexecWait : public ::testing::Test {
 protected:
  void SetUp() override {
    // The virtual clock: the watcher holds it while the program runs, so
    // its report arrives at the moment it was started.
    platform::headless::Configure(platform::headless::Config{});
    mainWindow = &application;
    platform::WindowSpec spec;
    spec.procedure = MainWindowProc;
    spec.clientWidth = 64;
    spec.clientHeight = 48;
    application.window = platform::CreateWindow(spec);
  }
  void TearDown() override {
    mainWindow = nullptr;
    platform::headless::Configure(platform::headless::Config{});
  }
  ScopedGameFolder folder;
  MainWindow application;
};

TEST_F(WinexecWait, GoOnOrTheProgramsEndEndsTheWait) {
  WriteScript("goon.sh", "sleep 0.05; echo 1034 >&$OMBREL_NOTIFY_FD; sleep 1");
  WriteScript("silent.sh", "sleep 0.05");
  uint32_t started = platform::TimeGetTime();
  RunProgram("goon.sh", 1);
  EXPECT_EQ(application.lastMessage, kWinexecGoOn);
  EXPECT_LT(platform::TimeGetTime() - started, 20u) << "the program's real run took no virtual time";
  RunProgram("silent.sh", 1);
  EXPECT_EQ(application.lastMessage, kWinexecGoOn);
  RunProgram("no-such-program.exe", 1);  // returns at once
}

TEST_F(WinexecWait, EndDestroysTheMainWindow) {
  WriteScript("end.sh", "echo 1044 >&$OMBREL_NOTIFY_FD");
  EXPECT_EXIT(RunProgram("end.sh", 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
