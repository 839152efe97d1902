// The real program on a display: a game's window opens at the size the
// script's first line asks for, with the script's caption.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/game_folder.h"
#include "tests/support/script_text.h"

namespace {

const std::string kOmbrel = std::string(OMBREL_BINARY_DIR) + "/ombrel";

std::string Capture(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

int Field(const std::string& info, const std::string& name) {
  size_t at = info.find(name);
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
}

TEST(GameWindow, OpensAtTheScriptsSizeWithItsCaption) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (::access(kOmbrel.c_str(), X_OK) != 0) GTEST_SKIP() << "ombrel is not built";
  if (Capture("command -v xwininfo").empty()) GTEST_SKIP() << "xwininfo is missing";
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(
                          ";mode400\n*define\ncaption \"Ombrel窓テスト\"\ngame\n*start\nmesbox \"a\",\"b\"\nend\n"));
  pid_t child = ::fork();
  if (child == 0) {
    ::execl(kOmbrel.c_str(), kOmbrel.c_str(), game.Path().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string info;
  for (int attempt = 0; attempt < 100 && Field(info, "Width:") <= 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    info = Capture("xwininfo -name 'Ombrel窓テスト' 2>/dev/null");
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(Field(info, "Width:"), 400) << info;
  // The menu bar lies above the 400x300 picture.
  EXPECT_GT(Field(info, "Height:"), 300) << info;
  EXPECT_LT(Field(info, "Height:"), 360) << info;
}

// With the sound device open (SDL's dummy output stands in for a sound card),
// a kill or Ctrl+C still ends the game as its window's destruction does:
// status 0 and the global variables written.
TEST(GameWindow, EndSignalsEndTheGameWithTheSoundDeviceOpen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (::access(kOmbrel.c_str(), X_OK) != 0) GTEST_SKIP() << "ombrel is not built";
  for (int signal : {SIGTERM, SIGINT}) {
    test_support::GameFolder game;
    test_support::GameFolder runtime;  // a lock and temporary folder of its own
    game.Write("0.txt", test_support::ShiftJisScript(
                            "*define\nglobalon\ngame\n*start\nmov %250,7\nsavegame 1\nあ@\nend\n"));
    pid_t child = ::fork();
    if (child == 0) {
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
      ::execl(kOmbrel.c_str(), kOmbrel.c_str(), game.Path().c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int attempt = 0; attempt < 200 && !game.Exists("save1.dat"); ++attempt)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(game.Exists("save1.dat"));
    ::kill(child, signal);
    int status = 0;
    pid_t ended = 0;
    for (int attempt = 0; attempt < 200 && ended == 0; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ended = ::waitpid(child, &status, WNOHANG);
    }
    if (ended == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    ASSERT_EQ(ended, child) << strsignal(signal) << " did not end the game";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(signal) << ": status " << status;
    EXPECT_TRUE(game.Exists("gloval.sav")) << strsignal(signal);
  }
}

}  // namespace
