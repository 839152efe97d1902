// The real program on a machine without a sound device: it says so once on
// standard error and plays the game through silently, with none of ALSA's
// own error lines (eight at each sound it tried to play).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/build_paths.h"
#include "tests/support/game_folder.h"
#include "tests/support/script_text.h"

namespace {

int CountLines(const std::string& text, const std::string& start) {
  int count = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    count += text.compare(at, start.size(), start) == 0;
    at = end + 1;
  }
  return count;
}

TEST(NoSoundDevice, IsSaidOnceAndTheGamePlaysOnSilently) {
  const std::string ombrel = test_support::OmbrelPath();
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (::access(ombrel.c_str(), X_OK) != 0) GTEST_SKIP() << "ombrel is not built";
  test_support::GameFolder game;
  if (std::system(("sox -n -r 44100 -c 2 -b 16 '" + game.PathOf("tone.wav") + "' synth 0.2 sine 440 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "sox is missing";
  // Two sounds a second and a half apart: each tries the device again.
  game.Write("0.txt", test_support::ShiftJisScript("*define\ngame\n*start\ndwave 0,\"tone.wav\"\nwait 1500\n"
                                                   "dwave 0,\"tone.wav\"\nwait 500\nend\n"));
  // ALSA alone, with a card that does not exist: no device, even on a machine with one.
  const std::string command = "cd '" + game.Path() + "' && SDL_AUDIODRIVER=alsa ALSA_CARD=ombrel_no_card timeout 30 '" +
                              ombrel + "' . 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (CountLines(output, "ombrel: no sound device") == 0 && output.find("ALSA lib") == std::string::npos)
    GTEST_SKIP() << "a sound device opened even so: " << output;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(CountLines(output, "ombrel: no sound device"), 1) << output;
  EXPECT_EQ(CountLines(output, "ALSA lib"), 0) << output;
}

}  // namespace
