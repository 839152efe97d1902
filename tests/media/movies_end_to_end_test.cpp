// Movies as a player sees and hears them: headless runs over fixtures made by
// FFmpeg's command-line tool (a red half second then a blue one, with a
// 441 Hz tone), checked in the window picture, the --audio-out file, the
// script's clock and variables, and the error boxes.
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/media/sound_fixtures.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/script_text.h"

namespace {

using game_script::Game;
using sound_fixtures::EndOfSound;
using sound_fixtures::FirstSound;
using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

constexpr double kFramesPerMs = 44.1;
constexpr long kMovieMs = 1000;

// Red for 0.5 s, then blue for 0.5 s, 25 pictures a second, and a second of
// a 441 Hz mono tone; AVI holds MJPEG and PCM, MPEG holds MPEG-1 and MP2.
void MakeMovie(const GameFolder& game, const std::string& name, const std::string& codecs) {
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i color=c=red:s=64x48:r=25:d=0.5 -f lavfi -i color=c=blue:s=64x48:r=25:d=0.5 "
      "-f lavfi -i sine=frequency=441:sample_rate=44100:duration=1 "
      "-filter_complex '[0][1]concat=n=2:v=1:a=0,format=yuv420p[v]' -map '[v]' -map 2 " + codecs + " '" +
      game.PathOf(name) + "'";
  ASSERT_TRUE(sound_fixtures::Run(command)) << command;
}

void MakeAvi(const GameFolder& game, const std::string& name = "m.avi") {
  MakeMovie(game, name, "-c:v mjpeg -q:v 2 -c:a pcm_s16le");
}

void MakeMpeg(const GameFolder& game, const std::string& name = "m.mpg") {
  MakeMovie(game, name, "-c:v mpeg1video -q:v 2 -c:a mp2 -b:a 192k");
}

void WriteScript(const GameFolder& game, const std::string& start, const std::string& define = "") {
  game.Write("0.txt", test_support::ShiftJisScript(Game(start, "", define)));
}

// Each run starts as the first: the player settings a run leaves in envdata
// would shift the next run's start-up time.
HeadlessResult PlayGame(const GameFolder& game, long maxMs, const std::string& events = "", bool screenshot = false) {
  std::filesystem::remove(game.PathOf("envdata"));
  HeadlessOptions options;
  options.maxMs = maxMs;
  options.events = events;
  options.screenshot = screenshot;
  return test_support::RunHeadless(game.Path(), options);
}

long Ms(const HeadlessResult& result, const std::string& variable) { return std::stol(result.Variable(variable)); }

bool Near(uint32_t rgb, uint32_t expected) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = (rgb >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
    if (std::abs(a - b) > 24) return false;
  }
  return true;
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000;

// The picture at a moment of a movie placed at (100, 50) in 320 x 240: the
// colour of that moment inside, the game screen around it.
struct PictureCase {
  const char* file;
  long atMs;
  uint32_t inside;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.file << " at " << c.atMs << " ms"; }

class MoviePictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(MoviePictureTest, ShowsTheColourOfTheMomentInItsRectangle) {
  const PictureCase& c = GetParam();
  GameFolder game;
  const std::string file = c.file;
  if (file == "m.avi") MakeAvi(game);
  else if (file == "m.mpg") MakeMpeg(game);
  // A time base of 1/(2^31 - 1): the stamps are near the limits of 32 bits.
  else MakeMovie(game, file, "-c:v mjpeg -c:a pcm_s16le -video_track_timescale 2147483647");
  WriteScript(game, std::string("gettimer %1\nmovie \"") + c.file + "\",pos,100,50,320,240\ngettimer %2");
  const HeadlessResult whole = PlayGame(game, 6000);
  ASSERT_EQ(whole.exitStatus, 0) << whole.output;
  // The blocking form returns when the movie is over.
  EXPECT_NEAR(Ms(whole, "%2") - Ms(whole, "%1"), kMovieMs, 60);
  // The same run cut at the moment (the clock is virtual, so it repeats).
  const HeadlessResult cut = PlayGame(game, Ms(whole, "%1") + c.atMs, "", true);
  ASSERT_EQ(cut.exitStatus, 3) << cut.output;
  const auto& shot = cut.screenshot;
  ASSERT_GT(shot.width, 0);
  for (auto [x, y] : {std::pair{100, 50}, {260, 170}, {419, 289}})
    EXPECT_TRUE(Near(shot.RgbAt(x, y), c.inside)) << std::hex << shot.RgbAt(x, y) << " at " << std::dec << x << "," << y;
  for (auto [x, y] : {std::pair{99, 50}, {100, 49}, {420, 289}, {419, 290}})
    EXPECT_EQ(shot.RgbAt(x, y), kBlack) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Moments, MoviePictureTest,
                         testing::Values(PictureCase{"m.avi", 250, kRed}, PictureCase{"m.avi", 750, kBlue},
                                         PictureCase{"m.mpg", 250, kRed}, PictureCase{"m.mpg", 750, kBlue},
                                         PictureCase{"fine.mov", 250, kRed}, PictureCase{"fine.mov", 750, kBlue}));

TEST(MovieTest, WithoutARectangleTheMovieCoversTheScreen) {
  GameFolder game;
  MakeAvi(game);
  WriteScript(game, "gettimer %1\nmovie \"m.avi\"");
  const HeadlessResult whole = PlayGame(game, 6000);
  const HeadlessResult cut = PlayGame(game, Ms(whole, "%1") + 250, "", true);
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}}) EXPECT_TRUE(Near(cut.screenshot.RgbAt(x, y), kRed));
}

// The tone is heard from the movie's start, sample for sample as FFmpeg's
// own tool decodes it, and silence follows its end.
TEST(MovieTest, ItsSoundPlaysInTheMixerFromItsStart) {
  GameFolder game;
  MakeAvi(game);
  WriteScript(game, "gettimer %1\nmovie \"m.avi\"\ngettimer %2");
  const auto played = sound_fixtures::Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const std::vector<int16_t> tone = sound_fixtures::DecodedBy(
      "ffmpeg -v error -y -i '" + game.PathOf("m.avi") + "' -vn -ac 1 -ar 44100 -f s16le '" + game.PathOf("t.raw") + "'",
      game.PathOf("t.raw"));
  ASSERT_EQ(tone.size(), 44100u);
  const size_t first = FirstSound(played.left);
  EXPECT_NEAR(static_cast<double>(first), Ms(played.result, "%1") * kFramesPerMs, kFramesPerMs * 2);
  // The sine starts at 0, so the first sounding frame is the tone's second.
  ASSERT_GE(first, 1u);
  const std::vector<int16_t> heard(played.left.begin() + first - 1, played.left.begin() + first - 1 + tone.size());
  EXPECT_EQ(heard, tone);
  EXPECT_EQ(played.left, played.right);
  EXPECT_LE(EndOfSound(played.left), first - 1 + tone.size());
}

// Which forms a click ends: the script goes on at the click only when the
// movie was allowed to be skipped.
struct ClickCase {
  const char* command;
  bool skips;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.command; }

class MovieClickTest : public testing::TestWithParam<ClickCase> {};

TEST_P(MovieClickTest, AClickSkipsOnlyWhereAllowed) {
  GameFolder game;
  MakeAvi(game);
  MakeMpeg(game);
  WriteScript(game, std::string("gettimer %1\n") + GetParam().command + "\ngettimer %2");
  const HeadlessResult first = PlayGame(game, 6000);
  const long start = Ms(first, "%1");
  const long clickAt = start + 300;
  const HeadlessResult clicked = PlayGame(game, 6000, std::to_string(clickAt) + " click 10 10\n");
  ASSERT_EQ(clicked.exitStatus, 0) << clicked.output;
  const long ended = Ms(clicked, "%2") - start;
  // The avi player looks at one message per 50 ms status query, so its
  // click lands a few queries late; every skip is well before the end.
  if (GetParam().skips) {
    EXPECT_GE(ended, 300);
    EXPECT_LT(ended, 500);
  }
  else {
    EXPECT_NEAR(ended, kMovieMs, 60);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, MovieClickTest,
                         testing::Values(ClickCase{"movie \"m.avi\",click", true}, ClickCase{"movie \"m.avi\"", false},
                                         ClickCase{"mpegplay \"m.mpg\",1", true}, ClickCase{"mpegplay \"m.mpg\",0", false},
                                         ClickCase{"avi \"m.avi\",1", true}, ClickCase{"avi \"m.avi\",0", false}));

// The background form returns at once and plays on while the script waits;
// the stop form ends its sound at once; a second stop does nothing.
TEST(MovieTest, AsyncPlaysOnUntilTheStopForm) {
  GameFolder game;
  MakeAvi(game);
  WriteScript(game, "gettimer %1\nmovie \"m.avi\",async\ngettimer %2\nprint 90,400\ngettimer %3\nmovie stop\nmovie stop");
  const auto played = sound_fixtures::Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  EXPECT_LT(Ms(played.result, "%2") - Ms(played.result, "%1"), 20);
  const double start = FirstSound(played.left);
  EXPECT_NEAR(start, Ms(played.result, "%1") * kFramesPerMs, kFramesPerMs * 2);
  EXPECT_NEAR(EndOfSound(played.left), Ms(played.result, "%3") * kFramesPerMs, kFramesPerMs * 20);
}

// A looping background movie starts again at every end until stopped: its
// tone is heard for three seconds.
TEST(MovieTest, LoopingAsyncMovieRestartsAtItsEnd) {
  GameFolder game;
  MakeAvi(game);
  WriteScript(game, "gettimer %1\nmovie \"m.avi\",loop,async\nprint 90,3000\ngettimer %3\nmovie stop");
  const auto played = sound_fixtures::Play(game, 8000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const size_t start = FirstSound(played.left);
  // Sound in the middle of each of the three passes.
  for (int pass = 0; pass < 3; ++pass) {
    const size_t at = start + static_cast<size_t>((pass * kMovieMs + 500) * kFramesPerMs);
    int loudest = 0;
    for (size_t i = at; i < at + 200; ++i) loudest = std::max(loudest, std::abs(int{played.left[i]}));
    EXPECT_GT(loudest, 1000) << "pass " << pass;
  }
  EXPECT_NEAR(EndOfSound(played.left), Ms(played.result, "%3") * kFramesPerMs, kFramesPerMs * 40);
}

// A blocking looping movie without click only ends by a reset or the
// window's end: the run reaches its time limit.
TEST(MovieTest, BlockingLoopNeverReturnsOnItsOwn) {
  GameFolder game;
  MakeAvi(game);
  WriteScript(game, "movie \"m.avi\",loop\nmov %5,1");
  const HeadlessResult result = PlayGame(game, 4000);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.Variable("%5"), "0");
}

// A new movie ends the background one first: its sound stops when the
// second starts, and nothing is left to stop afterwards.
TEST(MovieTest, ANewMovieEndsTheActiveOne) {
  GameFolder game;
  MakeAvi(game, "a.avi");
  // The second movie is silent, so what is heard after its start is the first.
  ASSERT_TRUE(sound_fixtures::Run("ffmpeg -v error -y -f lavfi -i color=c=green:s=64x48:r=10:d=0.5 -c:v mjpeg '" +
                                  game.PathOf("b.avi") + "'"));
  WriteScript(game, "movie \"a.avi\",loop,async\nprint 90,200\ngettimer %1\nmpegplay2 %4,\"b.avi\",0\nmovie stop");
  const auto played = sound_fixtures::Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  EXPECT_EQ(played.result.Variable("%4"), "1");
  EXPECT_NEAR(EndOfSound(played.left), Ms(played.result, "%1") * kFramesPerMs, kFramesPerMs * 20);
}

TEST(MovieTest, Mpegplay2StoresWhetherTheMoviePlayed) {
  GameFolder game;
  MakeMpeg(game);
  game.Write("bad.mpg", std::string(4000, '\x5A'));
  // Under noloaderror a missing file is skipped and counts as played.
  WriteScript(game,
              "mov %1,7:mov %2,7\nmpegplay2 %1,\"m.mpg\",0\ngettimer %5\nmpegplay2 %2,\"bad.mpg\",0\ngettimer %6\n"
              "mpegplay2 %3,\"none.mpg\",0",
              "noloaderror\n");
  const HeadlessResult result = PlayGame(game, 6000);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%1"), "1");
  // A file that cannot play ends at once.
  EXPECT_EQ(result.Variable("%2"), "0");
  EXPECT_LT(Ms(result, "%6") - Ms(result, "%5"), 20);
  EXPECT_EQ(result.Variable("%3"), "1");
}

// Damaged and missing files: what each command does, and that the script
// goes on at once where it goes on.
struct BrokenCase {
  const char* define;
  const char* script;
  const char* caption;  // empty: no error, the script goes on
  const char* message;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.define << c.script; }

class BrokenMovieTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenMovieTest, EndsAtOnce) {
  GameFolder game;
  // An AVI whose header is cut after its first bytes.
  MakeAvi(game, "whole.avi");
  game.Write("cut.avi", game.Read("whole.avi").substr(0, 300));
  game.Write("junk.mpg", std::string(2000, '\x01'));
  WriteScript(game, std::string("gettimer %1\n") + GetParam().script + "\ngettimer %2", GetParam().define);
  const HeadlessResult result = PlayGame(game, 6000);
  if (std::string(GetParam().caption).empty()) {
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_TRUE(result.boxes.empty());
    EXPECT_LT(Ms(result, "%2") - Ms(result, "%1"), 20);
  } else {
    game_script::ExpectError(result, GetParam().caption, GetParam().message, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenMovieTest,
    testing::Values(BrokenCase{"", "movie \"junk.mpg\"", "", ""}, BrokenCase{"", "movie \"cut.avi\",click", "", ""},
                    BrokenCase{"", "mpegplay \"cut.avi\",1", "", ""}, BrokenCase{"noloaderror\n", "movie \"none.mpg\"", "", ""},
                    BrokenCase{"", "avi \"cut.avi\",1", "AVI Error 1", "Invalid data found when processing input"},
                    BrokenCase{"", "mpegplay \"none.mpg\",1", "ロードエラー", "ファイルnone.mpgを開けません。"},
                    BrokenCase{"", "movie \"none.mpg\",pos,1,2,3,4", "ロードエラー", "ファイルnone.mpgを開けません。"},
                    // A name that climbs out of the game folder is a missing file.
                    BrokenCase{"", "mpegplay \"..\\whole.avi\",0", "ロードエラー", "ファイル..\\whole.aviを開けません。"}));

// A movie's name is only a file name: names that FFmpeg would read as a
// protocol (a concatenation, a file, a part of one, a connection) play the
// placeholder of that name in the game folder, never the file or the
// address they spell.
TEST(HostileMovieNames, ProtocolPrefixesReachNoOtherFileAndNoAddress) {
  GameFolder outside;
  MakeMpeg(outside, "secret.mpg");
  const std::string secret = outside.PathOf("secret.mpg");
  test_support::LoopbackListener listener;
  ASSERT_TRUE(listener.Listening());
  const std::string port = std::to_string(listener.Port());
  const std::string hostile[] = {
      "concat:" + secret, "file:" + secret, "subfile,,start,0,end,0,,:" + secret,
      "tcp:/127.0.0.1:" + port + "/x", "http:/127.0.0.1:" + port + "/x.mpg",
  };
  GameFolder game;
  std::string script;
  int variable = 1;
  for (const std::string& name : hostile) {
    game.Write(name, std::string(2000, '\x01'));  // a placeholder nothing plays
    script += "mpegplay2 %" + std::to_string(variable++) + ",\"" + name + "\",0\n";
  }
  // A placeholder that is a movie plays, whatever its name spells.
  MakeMpeg(game);
  game.Write("concat:/nowhere/m.mpg", game.Read("m.mpg"));
  script += "mpegplay2 %9,\"concat:/nowhere/m.mpg\",0";
  WriteScript(game, script);
  const HeadlessResult result = PlayGame(game, 6000);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  for (int i = 1; i < variable; ++i) EXPECT_EQ(result.Variable("%" + std::to_string(i)), "0") << hostile[i - 1];
  EXPECT_EQ(result.Variable("%9"), "1");
  EXPECT_EQ(listener.Connections(), 0);
}

TEST(MovieTest, WrongWordsAreReported) {
  GameFolder game;
  MakeAvi(game);
  WriteScript(game, "movie \"m.avi\",pos,0,0,64,48,fast");
  game_script::ExpectError(PlayGame(game, 6000), "エラー", "movie命令に与えるパラメータが間違っています。", 4);
  WriteScript(game, "movie \"m.avi\",async\nmovie stip");
  game_script::ExpectError(PlayGame(game, 6000), "エラー", "movie命令への指定が間違っています。", 5);
  // Without an active movie the stop form reads its word and does nothing.
  WriteScript(game, "movie stip\nmov %1,1");
  const HeadlessResult idle = PlayGame(game, 6000);
  EXPECT_EQ(idle.exitStatus, 0);
  EXPECT_EQ(idle.Variable("%1"), "1");
}

}  // namespace
