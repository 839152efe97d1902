// The program entry and the headless runner's contract, run as a player would
// start the engine: the second-instance refusal, the colour-depth refusal,
// scripted events at their virtual times, the time limits (virtual and real),
// the screenshot and the usage error.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/process.h"
#include "platform/startup.h"
#include "tests/support/build_paths.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::RunHeadless;
using test_support::ShiftJisScript;

// A game that asks one question and ends.
void WriteQuestionGame(const GameFolder& game) {
  game.Write("0.txt", ShiftJisScript("*define\ngame\n*start\nyesnobox %1,\"続けますか？\",\"質問\"\nend\n"));
}

TEST(ProgramEntryTest, SecondInstanceIsRefusedWithTheStartupBox) {
  GameFolder game;
  WriteQuestionGame(game);
  GameFolder lockFolder;
  platform::SetInstanceLockDirectory(lockFolder.Path());
  platform::InstanceLock* held = platform::AcquireInstanceLock("MutexDesu2");
  ASSERT_NE(held, nullptr);
  HeadlessOptions options;
  options.lockDir = lockFolder.Path();
  options.maxMs = 2000;
  auto refused = RunHeadless(game.Path(), options);
  EXPECT_EQ(refused.exitStatus, 0);
  ASSERT_EQ(refused.boxes.size(), 1u);
  EXPECT_EQ(refused.boxes[0].text, "同時に二つ実行しないでください");
  EXPECT_EQ(refused.boxes[0].caption, "起動エラー");
  EXPECT_EQ(refused.boxes[0].buttons, "ok");
  EXPECT_EQ(refused.screenshot.width, 0);  // no window was made

  platform::ReleaseInstanceLock(held);
  auto started = RunHeadless(game.Path(), options);
  EXPECT_EQ(started.exitStatus, 0);
  ASSERT_EQ(started.boxes.size(), 1u);
  EXPECT_EQ(started.boxes[0].text, "続けますか？");
}

TEST(ProgramEntryTest, LowColourDisplayIsRefused) {
  GameFolder game;
  HeadlessOptions options;
  options.extraArguments = {"--screen-bpp", "8"};
  auto result = RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 0);
  ASSERT_EQ(result.boxes.size(), 1u);
  EXPECT_EQ(result.boxes[0].text, "このプログラムの実行にはハイカラー以上の環境が必要です。");
  EXPECT_EQ(result.boxes[0].caption, "起動エラー");
}

TEST(ProgramEntryTest, EventsFireAtTheirVirtualTimes) {
  GameFolder game;
  WriteQuestionGame(game);
  struct Case {
    const char* events;
    int exitStatus;
    const char* answer;
  } cases[] = {
      {"1900 answer no\n", 0, "no"},  // answered before the limit: the game goes on to its end
      {"2100 answer no\n", 3, ""},    // still open when the limit comes
  };
  for (const auto& c : cases) {
    HeadlessOptions options;
    options.maxMs = 2000;
    options.events = c.events;
    auto result = RunHeadless(game.Path(), options);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.events;
    if (*c.answer) {
      ASSERT_EQ(result.boxes.size(), 1u);
      EXPECT_EQ(result.boxes[0].answer, c.answer);
      EXPECT_EQ(result.Variable("%1"), "0");
    } else {
      EXPECT_TRUE(result.boxes.empty());
    }
  }
}

// A script looping without a wait holds the virtual clock still: only the
// real-time limit ends it, whatever else was asked for.
TEST(ProgramEntryTest, TheRealTimeLimitEndsALoopThatNeverWaits) {
  GameFolder game;
  game.Write("0.txt", ShiftJisScript("*define\ngame\n*start\n*l\nadd %0,1\ngoto *l\n"));
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string events;
  } cases[] = {
      {"virtual limit", {"--max-ms", "1000"}, ""},
      {"real clock", {"--realtime", "--max-ms", "1000"}, ""},
      {"close event", {}, "600 close\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessOptions options;
    options.extraArguments = c.arguments;
    options.extraArguments.insert(options.extraArguments.end(), {"--max-real-ms", "300"});
    options.events = c.events;
    auto start = std::chrono::steady_clock::now();
    auto result = RunHeadless(game.Path(), options);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.exitStatus, 3) << result.output;
    EXPECT_NE(result.output.find("real-time limit (--max-real-ms 300)"), std::string::npos) << result.output;
    // Far below the ten-minute default: the limit asked for ended it, even on
    // a loaded machine running the sanitised build.
    EXPECT_LT(seconds, 60.0);
  }
}

// Each limit says which one ended the run; a run that still reaches the
// engine's waits ends through them, with its exit-time files written.
TEST(ProgramEntryTest, TheLimitThatEndedTheRunIsNamed) {
  GameFolder game;
  game.Write("0.txt", ShiftJisScript("*define\ngame\n*start\n*l\nadd %0,1\nprint 1\ngoto *l\n"));
  struct Case {
    std::vector<std::string> arguments;
    const char* line;
    const char* other;
  } cases[] = {
      {{"--max-ms", "700", "--max-real-ms", "600000"}, "time limit (--max-ms 700)", "real-time"},
      {{"--max-ms", "3600000", "--max-real-ms", "3000"}, "real-time limit (--max-real-ms 3000)", "(--max-ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessOptions options;
    options.extraArguments = c.arguments;
    auto result = RunHeadless(game.Path(), options);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_NE(result.output.find(c.line), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(c.other), std::string::npos) << result.output;
    EXPECT_NE(result.Variable("%0"), "0") << "the variables were dumped at exit";
    EXPECT_EQ(result.screenshot.width, 640);
  }
}

TEST(ProgramEntryTest, ScreenshotIsTheWindowPicture) {
  GameFolder game;
  WriteQuestionGame(game);
  HeadlessOptions options;
  auto result = RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.Variable("%1"), "1");  // the first button answered
  EXPECT_EQ(result.screenshot.width, 640);
  EXPECT_EQ(result.screenshot.height, 480);
  EXPECT_EQ(result.screenshot.RgbAt(320, 240), 0u);
}

// A kill, Ctrl+C or a closed terminal ends the game as a destroyed window
// does: no question, the persistent data written, status 0.
TEST(ProgramEntryTest, EndSignalsEndTheGameAsTheWindowsDestruction) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    GameFolder game;
    game.Write("0.txt", ShiftJisScript("*define\nglobalon\ngame\n*start\nmov %250,7\nsavegame 1\nあ@\nend\n"));
    HeadlessOptions options;
    options.extraArguments = {"--realtime"};
    options.maxMs = 30000;
    options.screenshot = false;
    options.signalOnFile = "save1.dat";
    options.signal = signal;
    auto result = RunHeadless(game.Path(), options);
    EXPECT_EQ(result.exitStatus, 0) << strsignal(signal);
    EXPECT_TRUE(result.boxes.empty()) << strsignal(signal);
    EXPECT_EQ(game.Read("gloval.sav").substr(50 * 5, 5), std::string("\x07\x00\x00\x00\x00", 5)) << strsignal(signal);
    EXPECT_TRUE(game.Exists("envdata")) << strsignal(signal);
  }
}

// A script busy in a loop that never waits reaches no message pump; a signal
// still ends it, as the window's destruction does, within a statement.
constexpr const char* kBusyLoopGame = "*define\nglobalon\ngame\n*start\nmov %250,7\nsavegame 1\n*l\nadd %0,1\ngoto *l\n";

void ExpectGlobalsWritten(const GameFolder& game) {
  ASSERT_TRUE(game.Exists("gloval.sav"));
  EXPECT_EQ(game.Read("gloval.sav").substr(50 * 5, 5), std::string("\x07\x00\x00\x00\x00", 5));
}

TEST(ProgramEntryTest, AnEndSignalStopsAScriptBusyInALoop) {
  GameFolder game;
  game.Write("0.txt", ShiftJisScript(kBusyLoopGame));
  HeadlessOptions options;
  options.extraArguments = {"--realtime", "--max-real-ms", "20000"};
  options.screenshot = false;
  options.signalOnFile = "save1.dat";
  options.signalDelayMs = 1500;
  options.signal = SIGTERM;
  const auto result = RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_GE(result.msFromSignalToExit, 0);
  EXPECT_LT(result.msFromSignalToExit, 2000);
  ExpectGlobalsWritten(game);
}

// The same for the real window, under a virtual display.
TEST(ProgramEntryTest, AnEndSignalStopsAScriptBusyInALoopInTheRealWindow) {
  const std::string ombrel = test_support::OmbrelPath();
  if (::access(ombrel.c_str(), X_OK) != 0) GTEST_SKIP() << "ombrel is not built (OMBREL_GTK off)";
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is missing";
  GameFolder game;
  game.Write("0.txt", ShiftJisScript(kBusyLoopGame));
  game.Write("runtime/.keep", "");
  std::filesystem::permissions(game.PathOf("runtime"), std::filesystem::perms::owner_all);
  // The program's own pid, not xvfb-run's: the signal is for the game.
  const std::string command = "XDG_RUNTIME_DIR='" + game.PathOf("runtime") +
                              "' xvfb-run -a -s '-screen 0 800x600x24' sh -c 'echo $$ > \"" + game.PathOf("pid") +
                              "\"; exec \"" + ombrel + "\" \"" + game.Path() + "\"' >'" + game.PathOf("output") +
                              "' 2>&1 </dev/null";
  const pid_t runner = ::fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  using Clock = std::chrono::steady_clock;
  const auto waitFor = [&](auto done, std::chrono::seconds limit) {
    for (const auto start = Clock::now(); Clock::now() - start < limit; ::usleep(10000))
      if (done()) return true;
    return false;
  };
  int status = 0;
  const auto exited = [&] { return ::waitpid(runner, &status, WNOHANG) == runner; };
  const bool started = waitFor([&] { return game.Exists("save1.dat") && !game.Read("pid").empty(); },
                               std::chrono::seconds(30));
  ::usleep(1500 * 1000);
  const pid_t program = started ? static_cast<pid_t>(std::stol(game.Read("pid"))) : 0;
  if (program > 0) ::kill(program, SIGTERM);
  const auto signalled = Clock::now();
  const bool ended = waitFor(exited, std::chrono::seconds(10));
  const auto took = Clock::now() - signalled;
  if (!ended) {
    if (program > 0) ::kill(program, SIGKILL);
    ::waitpid(runner, &status, 0);
  }
  ASSERT_TRUE(started) << game.Read("output");
  ASSERT_TRUE(ended) << game.Read("output");
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << game.Read("output");
  ExpectGlobalsWritten(game);
}

// Temporary files of replacements a killed run never finished are removed at
// the next start, beside the game and in the save folder; other files stay.
TEST(ProgramEntryTest, LeftoverTemporaryFilesAreRemovedAtStart) {
  GameFolder game;
  game.Write("0.txt", ShiftJisScript("*define\nsavedir \"saves\"\ngame\n*start\nend\n"));
  game.Write("saves/keep", "");
  HeadlessOptions options;
  options.screenshot = false;
  ASSERT_EQ(RunHeadless(game.Path(), options).exitStatus, 0);  // envdata now names the save folder
  const char* leftovers[] = {"envdata.tmp-Ab12Cd", "save3.dat.tmp-x0x0x0", "saves/gloval.sav.tmp-QwErTy",
                             "saves/save1.dat.tmp-000000", "save2.dat.tmp-4242-7"};
  const char* others[] = {"notes.tmp-12345", "notes.tmp-1234567", "data.tmp-abcdef.txt", ".tmp-abcdef",
                          "saves/save1.dat.tmp-ab_def"};
  for (const char* name : leftovers) game.Write(name, "cut");
  for (const char* name : others) game.Write(name, "mine");
  std::filesystem::create_directory(game.PathOf("dir.tmp-abcdef"));
  ASSERT_EQ(RunHeadless(game.Path(), options).exitStatus, 0);
  for (const char* name : leftovers) EXPECT_FALSE(game.Exists(name)) << name;
  for (const char* name : others) EXPECT_EQ(game.Read(name), "mine") << name;
  EXPECT_TRUE(std::filesystem::is_directory(game.PathOf("dir.tmp-abcdef")));
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* complaint;  // in the output
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, UsageErrorsExitWithTwo) {
  GameFolder game;
  HeadlessOptions options;
  options.extraArguments = GetParam().args;
  auto result = RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.output.find(GetParam().complaint), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrorTest,
    ::testing::Values(UsageCase{"unknown_option", {"--no-such-option"}, "usage:"},
                      UsageCase{"max_ms_not_a_number", {"--max-ms", "soon"}, "usage:"},
                      UsageCase{"max_ms_without_value", {"--max-ms"}, "usage:"},
                      UsageCase{"max_real_ms_0", {"--max-real-ms", "0"}, "--max-real-ms needs a whole number"},
                      UsageCase{"max_real_ms_negative", {"--max-real-ms", "-5"}, "--max-real-ms needs a whole number"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST(ProgramEntryTest, AnUnknownEventIsAUsageError) {
  GameFolder game;
  game.Write("events.txt", "10 dance\n");
  HeadlessOptions options;
  options.extraArguments = {"--events", game.PathOf("events.txt")};
  auto result = RunHeadless(game.Path(), options);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.output.find("events line 1"), std::string::npos);
}

}  // namespace
