// The real program on a display: a game's window opens at the size the
// script's first line asks for, with the script's caption; in full screen
// F10 opens the hidden menu bar, whose items the arrow keys reach; resting
// at a wait it sleeps, a click wait waking only for its cursor's cells.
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

#include "platform/output_rest.h"
#include "tests/platform/gtk/running_game.h"
#include "tests/support/game_folder.h"
#include "tests/support/script_text.h"
#include "tests/support/build_paths.h"

namespace {

using gtk_test::Capture;
using gtk_test::Field;
using gtk_test::RunningGame;
using gtk_test::WindowInfo;

const std::string kOmbrel = gtk_test::OmbrelPath();

TEST(GameWindow, OpensAtTheScriptsSizeWithItsCaption) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (::access(kOmbrel.c_str(), X_OK) != 0) GTEST_SKIP() << "ombrel is not built";
  if (Capture("command -v xwininfo").empty()) GTEST_SKIP() << "xwininfo is missing";
  std::string info;
  {
    RunningGame game(";mode400\n*define\ncaption \"Ombrel窓テスト\"\ngame\n*start\nmesbox \"a\",\"b\"\nend\n");
    info = WindowInfo("Ombrel窓テスト", 100, [](const std::string& i) { return Field(i, "Width:") > 0; });
  }
  EXPECT_EQ(Field(info, "Width:"), 400) << info;
  // The menu bar lies above the 400x300 picture, in the rows it needs there.
  EXPECT_GT(Field(info, "Height:"), 300) << info;
  EXPECT_LT(Field(info, "Height:"), 420) << info;
}

// In full screen the bar is hidden; F10 brings it back open on its first
// item, Left twice goes round to バージョン情報, and Enter runs it: the
// version box appears. Real key events, through XTEST.
TEST(GameWindow, F10OpensTheMenuBarInFullScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (::access(kOmbrel.c_str(), X_OK) != 0) GTEST_SKIP() << "ombrel is not built";
  if (Capture("command -v xwininfo").empty()) GTEST_SKIP() << "xwininfo is missing";
  if (Capture("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is missing";
  RunningGame game("*define\ncaption \"Ombrel全画面\"\ngame\n*start\nmenu_full\nwait 20000\nend\n");
  const int screenWidth = Field(Capture("xwininfo -root"), "Width:");
  const std::string info =
      WindowInfo("Ombrel全画面", 100, [&](const std::string& i) { return Field(i, "Width:") == screenWidth; });
  // The pointer stays in the middle, away from the row that shows the bar.
  Capture("xdotool mousemove 400 400 sleep 0.5 key F10 sleep 0.5 key Left sleep 0.2 key Left sleep 0.2 key Return");
  const std::string box = WindowInfo("バージョン情報", 30, [](const std::string& i) { return Field(i, "Width:") > 0; });
  EXPECT_EQ(Field(info, "Width:"), screenWidth) << "not in full screen: " << info;
  EXPECT_GT(Field(box, "Width:"), 0) << "no version box";
}

// The real program on the game, with SDL's dummy output standing in for a
// sound card and `runtime` for its lock and temporary folder; returns once the
// script has written save1.dat (its sign of having got there) or ten seconds
// have passed.
pid_t StartWithSoundDevice(const test_support::GameFolder& game, const test_support::GameFolder& runtime) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    ::execl(kOmbrel.c_str(), kOmbrel.c_str(), game.Path().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int attempt = 0; attempt < 200 && !game.Exists("save1.dat"); ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return child;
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
    const pid_t child = StartWithSoundDevice(game, runtime);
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

// The times all the threads of a process gave up the processor themselves
// (a wake-up each, as they go back to sleep).
long VoluntarySwitches(pid_t pid) {
  return std::atol(Capture("cat /proc/" + std::to_string(pid) +
                           "/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }'")
                       .c_str());
}

// The processor time the threads of a process have used, in ms: all of
// them, or the engine's own, without the sound device's thread (SDL's
// "SDLAudioP…"), whose cost on a loaded machine swamps everything else.
double ProcessorMs(pid_t pid, bool withDevice = true) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task/*";
  const std::string skip = withDevice ? "" : "case $(cat $t/comm) in SDLAudio*) continue;; esac; ";
  return std::atof(Capture("for t in " + tasks + "; do " + skip + "cat $t/schedstat; done 2>/dev/null" +
                           " | awk '{ s += $1 } END { printf \"%.3f\", s / 1e6 }'")
                       .c_str());
}

// A WAVE file of `ms` of 16-bit stereo silence at 44100 Hz.
std::string SilentWave(int ms) {
  std::string wave;
  const auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wave += static_cast<char>(value >> (8 * i));
  };
  const uint32_t data = 44100 * 4 * static_cast<uint32_t>(ms) / 1000;
  wave += "RIFF";
  put(36 + data, 4);
  wave += "WAVEfmt ";
  put(16, 4), put(1, 2), put(2, 2), put(44100, 4), put(44100 * 4, 4), put(4, 2), put(16, 2);
  wave += "data";
  put(data, 4);
  wave.append(data, '\0');
  return wave;
}

// Resting for the player, the engine sleeps: the playback timer rests, the
// sound thread waits for work and the sound device (SDL's dummy output) is
// closed after a second of silence. At a button wait all its threads
// together wake a few times a second; at a click wait the line cursor (three
// cells of 160 ms: a change every 161 ms) wakes it once a cell, its present
// costing no further wake-up (no round trip to the display). With music
// playing, the device's thread wakes once a period and little else does: a
// looped WAVE goes round inside its stream, whose decoder refills its ring
// twice a second and goes back to the first sample at each end without
// waking the window thread, so a 0.5 s file costs no more than looped Ogg
// music through the Ogg player, which adds its feeder's decoding, also twice
// a second; on a loaded machine the sound device's thread costs most of
// that, so the WAVE's row also bounds the engine's own threads, which used to
// reopen the file and its decoder at each end. The processor bounds leave
// room for a busy shared machine, where each wake-up alone may cost a tenth
// of a millisecond.
TEST(GameWindow, AGameRestingAtAWaitSleeps) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (::access(kOmbrel.c_str(), X_OK) != 0) GTEST_SKIP() << "ombrel is not built";
  if (Capture("command -v sox").empty()) GTEST_SKIP() << "sox is missing (it makes the Ogg music)";
  struct Case {
    const char* script;
    long mostWakeUpsInTwoSeconds;
    double mostProcessorMsInTwoSeconds;
    // The threads but the sound device's; -1: not bounded apart.
    double mostEngineMsInTwoSeconds = -1;
  };
  const long periodsInTwoSeconds = 2 * 44100 / platform::audio::OutputRest::kPeriodFrames;
  // The looped WAVE's engine threads took 2.4-4.4 ms in two seconds on a
  // machine loaded ten deep, where restarting it at each end took 30-37. With
  // music the whole process is bounded loosely, as the device's thread alone
  // took up to 45 ms there; the engine's own threads are bounded tightly.
  const Case cases[] = {{"btnwait %0", 20, 20.0},
                        {"あ@", 2000 / 161 + 4, 30.0},
                        {"bgm \"loop.wav\"\nbtnwait %0", periodsInTwoSeconds + 40, 120.0, 12.0},
                        {"bgm \"loop.ogg\"\nbtnwait %0", periodsInTwoSeconds + 40, 120.0, 20.0},
                        {"bgm \"loop.ogg\"\nあ@", periodsInTwoSeconds + 2000 / 161 + 40, 120.0, 40.0},
                        {"bgm \"loop.ogg\"\nselect \"one\",*one,\"two\",*two\n*one\n*two", periodsInTwoSeconds + 40,
                         120.0, 20.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    test_support::GameFolder game;
    test_support::GameFolder runtime;
    game.Write("loop.wav", SilentWave(500));
    // Long enough (over four seconds) to be streamed as it plays.
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 '" + game.PathOf("loop.ogg") + "' synth 20 sine 440 vol 0.2").c_str()),
              0);
    game.Write("0.txt", test_support::ShiftJisScript(std::string("*define\ngame\n*start\nsavegame 1\n") + c.script +
                                                     "\nend\n"));
    const pid_t child = StartWithSoundDevice(game, runtime);
    ASSERT_TRUE(game.Exists("save1.dat"));
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the save of the wait and the device's rest
    const long before = VoluntarySwitches(child);
    const double processorBefore = ProcessorMs(child);
    const double engineBefore = ProcessorMs(child, false);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long after = VoluntarySwitches(child);
    const double processorAfter = ProcessorMs(child);
    const double engineAfter = ProcessorMs(child, false);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_GT(before, 0);
    EXPECT_LE(after - before, c.mostWakeUpsInTwoSeconds) << "wake-ups in two seconds at rest";
    EXPECT_LE(processorAfter - processorBefore, c.mostProcessorMsInTwoSeconds) << "processor ms in two seconds at rest";
    if (c.mostEngineMsInTwoSeconds >= 0) {
      EXPECT_LE(engineAfter - engineBefore, c.mostEngineMsInTwoSeconds) << "the engine's own processor ms in two seconds";
    }
  }
}

}  // namespace
