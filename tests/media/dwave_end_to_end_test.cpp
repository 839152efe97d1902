// The voice-is-over check as the waits meet it: a three-second voice line
// holds the auto-mode click wait, btntime2's time-out and the text-button
// wait in auto mode until it has ended, whichever route it takes ("dv" on
// channel 0, "v" on the waveaudio device, "mv" through the music player).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/media/sound_fixtures.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/script_text.h"

namespace {

using game_script::Game;
using test_support::GameFolder;

constexpr long kVoiceMs = 3000;

struct VoiceWaitCase {
  const char* voice;  // the voice line: "dvline", "vline" or "mvline"
  const char* wait;   // the wait, with what it needs before it
};

class VoiceWaitTest : public ::testing::TestWithParam<VoiceWaitCase> {};

TEST_P(VoiceWaitTest, TheWaitLastsUntilTheVoiceHasEnded) {
  const VoiceWaitCase& c = GetParam();
  GameFolder game;
  game.Write("voice/placeholder", "");
  ASSERT_TRUE(sound_fixtures::Run("cd '" + game.Path() +
                                  "' && sox -D -n -r 44100 -c 1 -b 16 voice/line.wav synth 3 square 300 vol 0.5"
                                  " && ffmpeg -v error -y -i voice/line.wav voice/line.mp3"));
  // Auto mode goes on at 1000 ms, half a second into the wait.
  const std::string start = std::string("automode_time 100\nresettimer\n") + c.voice + "\n" + c.wait +
                            "\ngettimer %1\nmov %2,1";
  game.Write("0.txt", test_support::ShiftJisScript(Game(start)));
  test_support::HeadlessOptions options;
  options.events = "1000 menu 40019\n";
  options.maxMs = 8000;
  options.screenshot = false;
  const auto result = test_support::RunHeadless(game.Path(), options);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  ASSERT_EQ(result.Variable("%2"), "1");
  const long waited = std::stol(result.Variable("%1"));
  // An MP3 is a few ms longer than its source (encoder delay and padding).
  EXPECT_GE(waited, kVoiceMs);
  EXPECT_LE(waited, kVoiceMs + 150);
}

const char* const kWaits[] = {
    "!s0\nあ@",
    "btndef \"\"\nbtntime2 100\nbtnwait %0",
    "setwindow 10,10,20,10,20,20,4,6,0,0,0,#999999,0,0,639,479\nbtndef clear\n<5はい>\ntextbtnwait %0",
};

std::vector<VoiceWaitCase> VoiceWaitCases() {
  std::vector<VoiceWaitCase> cases;
  for (const char* voice : {"dvline", "vline", "mvline"})
    for (const char* wait : kWaits) cases.push_back({voice, wait});
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<VoiceWaitCase>& info) {
  const char* waits[] = {"ClickWait", "Btntime2", "TextButtonWait"};
  return std::string(info.param.voice) + "_" + waits[info.index % 3];
}

INSTANTIATE_TEST_SUITE_P(Routes, VoiceWaitTest, ::testing::ValuesIn(VoiceWaitCases()), CaseName);

}  // namespace
