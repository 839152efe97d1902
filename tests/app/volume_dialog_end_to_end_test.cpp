// The volume dialog as a player hears it: headless runs with --audio-out and
// `control` events on the open dialog.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/media/sound_fixtures.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/script_text.h"

namespace {

using sound_fixtures::Rms;
using test_support::GameFolder;

// An "mv" voice line plays through the music player at the voice level (50
// here, the music at 100). Moving a slider leaves it there; closing the
// dialog sets the music path to the music slider's level. Music of its own
// follows the music slider at once.
TEST(VolumeDialogEndToEndTest, AnMvVoiceKeepsItsLevelUntilTheDialogCloses) {
  struct Case {
    const char* what;
    const char* start;  // the sound playing through the music player
    const char* move;   // the slider move while it plays
    double moved;       // the level after the move over the level before
    double closed;      // the level after the close over the level before
  } cases[] = {
      // -12.5 dB to 0 dB, or to -5 dB when the music slider went to 20
      {"voice slider", "voicevol 50\nbgmvol 100\nmvline", "control 1006 20", 1, 4.22},
      {"effect slider", "voicevol 50\nbgmvol 100\nmvline", "control 1007 60", 1, 4.22},
      {"music slider", "voicevol 50\nbgmvol 100\nmvline", "control 1008 20", 1, 2.37},
      {"music slider under music", "bgmvol 50\nmp3 \"voice/line.mp3\"", "control 1008 20", 2.37, 2.37},
  };
  GameFolder game;
  game.Write("voice/placeholder", "");
  ASSERT_TRUE(sound_fixtures::Run("cd '" + game.Path() +
                                  "' && sox -D -n -r 44100 -c 1 -b 16 voice/line.wav synth 3 sine 441 vol 0.5"
                                  " && ffmpeg -v error -y -i voice/line.wav voice/line.mp3"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.Write("0.txt", test_support::ShiftJisScript(game_script::Game(std::string(c.start) + "\nwait 3500")));
    // Each run starts from no player settings (the last run kept its own).
    std::filesystem::remove(game.PathOf("envdata"));
    // The sound starts about 500 ms into the run and lasts 3 s.
    game.Write("events.txt", std::string("1000 menu 40024\n1200 ") + c.move + "\n1800 key esc\n");
    const sound_fixtures::Played played = sound_fixtures::Play(game, 6000, {"--events", game.PathOf("events.txt")});
    ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
    const double before = Rms(played.left, 700, 950);
    EXPECT_GT(before, 1000);
    EXPECT_NEAR(Rms(played.left, 1300, 1750), before * c.moved, before * 0.02);
    EXPECT_NEAR(Rms(played.left, 1900, 2500), before * c.closed, before * 0.02);
  }
}

}  // namespace
