// A movie's soundtrack as it plays: streamed beside the picture rather than
// decoded whole before it, ending the movie at the file's own times, and the
// same frames and sound on every headless run however busy the machine is.
// Fixtures are made by FFmpeg's command-line tool.

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/media/sound_fixtures.h"
#include "tests/support/busy_cores.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

// A picture of `pictureSeconds` (a moving test pattern) and a stereo sound of
// `soundSeconds` (a tone with noise), the sound in AAC at a low rate; with
// `sound` false the same picture stream alone.
void MakeMovie(const GameFolder& game, const std::string& name, double pictureSeconds, double soundSeconds,
               int rate = 10, bool sound = true) {
  const std::string p = std::to_string(pictureSeconds), s = std::to_string(soundSeconds);
  const std::string soundInputs = " -f lavfi -i 'sine=f=441:sample_rate=44100:d=" + s +
                                  "' -f lavfi -i 'anoisesrc=r=44100:a=0.05:d=" + s + "'";
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i testsrc2=s=64x48:r=" + std::to_string(rate) + ":d=" + p +
      (sound ? soundInputs + " -filter_complex '[1][2]amix=inputs=2,aformat=channel_layouts=stereo[a]' "
                             "-map 0:v -map '[a]' -c:a aac -b:a 32k"
             : std::string(" -map 0:v")) +
      " -c:v mpeg4 -q:v 5 '" + game.PathOf(name) + "'";
  ASSERT_TRUE(sound_fixtures::Run(command)) << command;
}

void WriteScript(const GameFolder& game, const std::string& start) {
  game.Write("0.txt", test_support::ShiftJisScript(game_script::Game(start)));
}

long Ms(const HeadlessResult& result, const std::string& variable) { return std::stol(result.Variable(variable)); }

// A sanitised build's quarantine of freed blocks and its shadow of the
// decoder thread's memory take some megabytes more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kSoundtrackMarginKb = 16 * 1024;
#else
constexpr long kSoundtrackMarginKb = 8 * 1024;
#endif

// Two minutes of sound cost the run little memory: the same picture with and
// without it differ by well under the track's 21 MB of samples (the run is
// cut a second into the movie).
TEST(MovieSoundtrackTest, TwoMinutesOfSoundAddLittleMemory) {
  GameFolder game;
  MakeMovie(game, "sound.mp4", 120, 120, 2);
  MakeMovie(game, "silent.mp4", 120, 120, 2, false);
  auto peakKb = [&](const std::string& file) {
    WriteScript(game, "movie \"" + file + "\"");
    HeadlessOptions options;
    options.maxMs = 1500;
    options.screenshot = false;
    options.extraArguments = {"--audio-out", game.PathOf("out.wav")};
    const HeadlessResult result = test_support::RunHeadless(game.Path(), options);
    EXPECT_EQ(result.exitStatus, 3) << result.output;
    return result.peakRssKb;
  };
  const long silent = peakKb("silent.mp4");
  const long sound = peakKb("sound.mp4");
  ASSERT_GT(silent, 0);
  EXPECT_LT(sound - silent, kSoundtrackMarginKb) << "silent " << silent << " KB, with sound " << sound << " KB";
}

// The blocking movie returns when the later of its picture and its sound
// ends, and the sound is heard to its end.
struct EndCase {
  double pictureSeconds;
  double soundSeconds;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << "picture " << c.pictureSeconds << " s, sound " << c.soundSeconds << " s";
}

class MovieEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(MovieEndTest, EndsWhenBothPictureAndSoundAreOver) {
  const EndCase& c = GetParam();
  GameFolder game;
  MakeMovie(game, "m.mp4", c.pictureSeconds, c.soundSeconds);
  WriteScript(game, "gettimer %1\nmovie \"m.mp4\"\ngettimer %2");
  const auto played = sound_fixtures::Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const double expectedMs = std::max(c.pictureSeconds, c.soundSeconds) * 1000;
  EXPECT_NEAR(Ms(played.result, "%2") - Ms(played.result, "%1"), expectedMs, 60);
  const double heardMs = (sound_fixtures::EndOfSound(played.left) - sound_fixtures::FirstSound(played.left)) / 44.1;
  EXPECT_NEAR(heardMs, c.soundSeconds * 1000, 30);
}

INSTANTIATE_TEST_SUITE_P(Lengths, MovieEndTest,
                         testing::Values(EndCase{0.5, 1.5}, EndCase{1.5, 0.5}, EndCase{1.0, 1.0}));

// What a run leaves: its sound, the pictures shot at fixed virtual times and
// the script's clock around the movie.
struct Outcome {
  std::string sound;
  std::vector<std::string> shots;
  std::string times;
  bool operator==(const Outcome&) const = default;
};

TEST(MovieRepeatTest, RunsOnABusyMachineShowAndSoundTheSame) {
  GameFolder game;
  MakeMovie(game, "m.mp4", 2, 2, 25);
  WriteScript(game, "gettimer %1\nmovie \"m.mp4\",pos,10,10,128,96\ngettimer %2");
  const std::vector<long> shotMs = {700, 1013, 1501, 1999, 2480};
  std::string events;
  for (size_t i = 0; i < shotMs.size(); ++i)
    events += std::to_string(shotMs[i]) + " shot " + game.PathOf("shot" + std::to_string(i) + ".bmp") + "\n";
  auto play = [&] {
    // Each run starts as the first: the settings a run leaves in envdata
    // would shift the next one's start-up.
    std::filesystem::remove(game.PathOf("envdata"));
    HeadlessOptions options;
    options.maxMs = 4000;
    options.events = events;
    options.screenshot = false;
    options.realSecondsLimit = 60;
    options.extraArguments = {"--audio-out", game.PathOf("out.wav")};
    const HeadlessResult result = test_support::RunHeadless(game.Path(), options);
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    Outcome outcome;
    outcome.sound = game.Read("out.wav");
    for (size_t i = 0; i < shotMs.size(); ++i) outcome.shots.push_back(game.Read("shot" + std::to_string(i) + ".bmp"));
    outcome.times = result.Variable("%1") + " " + result.Variable("%2");
    return outcome;
  };
  test_support::BusyCores busy;
  const Outcome first = play();
  ASSERT_GT(first.sound.size(), 44u);
  for (const std::string& shot : first.shots) ASSERT_FALSE(shot.empty());
  // The movie is shown over its whole length, so consecutive shots differ.
  EXPECT_NE(first.shots[1], first.shots[2]);
  for (int run = 1; run < 10; ++run) {
    const Outcome again = play();
    EXPECT_EQ(again.times, first.times) << "run " << run;
    EXPECT_TRUE(again.sound == first.sound) << "run " << run << ": the sound differs";
    for (size_t i = 0; i < shotMs.size(); ++i)
      EXPECT_TRUE(again.shots[i] == first.shots[i]) << "run " << run << ": the picture at " << shotMs[i] << " ms differs";
  }
}

}  // namespace
