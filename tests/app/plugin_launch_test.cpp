// Launching programs: the command line split into an argument vector with no
// shell in between, programs of the game folder and no PATH search, the
// report channel that always ends a wait, and the player's consent first.
#include "app/plugin_launch.h"
#include "app/window_procedure.h"
#include "tests/support/hidden_main_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "core/main_window.h"
#include "platform/clock.h"
#include "platform/headless/headless_config.h"
#include "platform/launch.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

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
  WriteScript("touch.sh", "for name; do : > \"$name\"; done");
  bool started = false;
  ASSERT_EQ(LaunchAndWaitForReport("touch.sh \"a b\" c;d $HOME", &started), kWinexecGoOn);
  EXPECT_TRUE(std::filesystem::exists("a b"));
  EXPECT_TRUE(std::filesystem::exists("c;d"));
  EXPECT_TRUE(std::filesystem::exists("$HOME"));
}

// Only programs of the game folder and names with a slash start: a bare name
// is not looked for on the PATH, so no shell is reached that way either.
TEST(PluginLaunch, BareNamesAreNotSearchedOnThePath) {
  ScopedGameFolder folder;
  for (const char* line : {"true", "sh -c true", "env true", "TRUE.EXE"})
    EXPECT_FALSE(platform::LaunchProgram(line, nullptr)) << line;
  EXPECT_TRUE(platform::LaunchProgram("/bin/true", nullptr));
}

// The in-process headless backend, answering the next `count` boxes Yes.
void AnswerYes(int count) {
  platform::headless::Config config;
  platform::headless::ScriptedEvent yes;
  yes.kind = platform::headless::ScriptedEvent::Kind::Answer;
  yes.answer = platform::IDYES;
  config.events.assign(static_cast<size_t>(count), yes);
  platform::headless::Configure(config);
}

TEST(PluginLaunch, WinexecWithoutWaitReturnsAtOnce) {
  test_support::OpenHiddenMainWindow(640, 480);  // winexec first stops the main window's wave player
  ScopedGameFolder folder;
  WriteScript("start.sh", ": > started");
  AnswerYes(1);
  RunProgram("start.sh", 0);
  platform::headless::Configure(platform::headless::Config{});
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
    AnswerYes(3);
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
  // The dying run starts afresh in a new process: a plain fork would carry
  // the watcher threads of earlier tests over as handles without threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WriteScript("end.sh", "echo 1044 >&$OMBREL_NOTIFY_FD");
  EXPECT_EXIT(RunProgram("end.sh", 1), ::testing::ExitedWithCode(0), "");
}

// A game asks to run programs: the player's answers decide, one box per
// distinct command line, No when the run scripts no answer.
const char kQuestion[] = "外部プログラムを実行します。よろしいですか？\n";

test_support::HeadlessResult PlayLaunching(const test_support::GameFolder& game, const std::string& start,
                                           const std::string& events) {
  game.Write("0.txt", test_support::ShiftJisScript(game_script::Game(start)));
  test_support::HeadlessOptions options;
  options.screenshot = false;
  options.events = events;
  options.maxMs = 5000;
  return test_support::RunHeadless(game.Path(), options);
}

void WriteGameScript(const test_support::GameFolder& game, const std::string& name, const std::string& body) {
  game.Write(name, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(game.PathOf(name), std::filesystem::perms::owner_all);
}

TEST(LaunchConsent, OnlyAYesRunsAndTheAnswerHolds) {
  const struct {
    const char* events;
    const char* ran;  // what mark.sh wrote
    std::vector<std::string> answers;  // of the boxes for "one" and "two"
  } cases[] = {
      {"0 answer yes\n0 answer no\n", "one\none\n", {"yes", "no"}},
      {"0 answer no\n0 answer yes\n", "two\n", {"no", "yes"}},
      {"", "", {"no", "no"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    test_support::GameFolder game;
    WriteGameScript(game, "mark.sh", "echo \"$1\" >> ran.txt; echo 1034 >&$OMBREL_NOTIFY_FD");
    const test_support::HeadlessResult run = PlayLaunching(
        game, "winexec \"mark.sh one\",1\nwinexec \"mark.sh one\",1\nwinexec \"mark.sh two\",1", c.events);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(test_support::ReadHostFile(game.PathOf("ran.txt")), c.ran);
    ASSERT_EQ(run.boxes.size(), 2u) << run.output;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(run.boxes[i].text, std::string(kQuestion) + (i == 0 ? "mark.sh one" : "mark.sh two"));
      EXPECT_EQ(run.boxes[i].buttons, "yesno");
      EXPECT_EQ(run.boxes[i].answer, c.answers[i]);
    }
  }
}

// Even with a Yes, a bare name outside the game folder (a shell among them)
// is not looked up on the PATH; a path the player agreed to runs.
TEST(LaunchConsent, AYesStillSearchesNoPath) {
  test_support::GameFolder game;
  WriteGameScript(game, "mark.sh", "echo \"$1\" >> ran.txt; echo 1034 >&$OMBREL_NOTIFY_FD");
  const test_support::HeadlessResult run =
      PlayLaunching(game,
                    "winexec \"touch made\",1\nwinexec \"sh mark.sh shell\",1\n"
                    "winexec \"/bin/sh mark.sh absolute\",1",
                    "0 answer yes\n0 answer yes\n0 answer yes\n");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  ASSERT_EQ(run.boxes.size(), 3u) << run.output;
  EXPECT_FALSE(game.Exists("made"));
  EXPECT_EQ(test_support::ReadHostFile(game.PathOf("ran.txt")), "absolute\n");
}

// shell hands the document to the desktop opener (here a stand-in on the
// PATH that notes what it was given) only after a Yes.
TEST(LaunchConsent, ShellOpensOnlyWhatThePlayerAgreedTo) {
  test_support::GameFolder game, bin;
  const std::string log = bin.PathOf("opened.txt");
  WriteGameScript(bin, "xdg-open", "echo \"$1\" >> " + log);
  game.Write("yes.html", "y");
  game.Write("no.html", "n");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.Path() + ":" + path).c_str(), 1);
  const test_support::HeadlessResult run =
      PlayLaunching(game, "shell \"no.html\"\nshell \"yes.html\"", "0 answer no\n0 answer yes\n");
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(run.boxes.size(), 2u) << run.output;
  EXPECT_EQ(run.boxes[0].text, std::string(kQuestion) + "no.html");
  for (int i = 0; i < 500 && test_support::ReadHostFile(log).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(test_support::ReadHostFile(log), "yes.html\n");
}

}  // namespace

namespace {

// The engine's exit path joins the programs' watchers; this test program
// has none, so they are joined once every test has run (a watcher left
// unjoined is a thread leak to the thread checker).
class JoinWatchersAtTheEnd : public ::testing::Environment {
  void TearDown() override { platform::StopLaunchWatchers(); }
};

[[maybe_unused]] ::testing::Environment* const joinWatchers =
    ::testing::AddGlobalTestEnvironment(new JoinWatchersAtTheEnd);

}  // namespace
