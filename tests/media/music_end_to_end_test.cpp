// Music as a player hears it: headless runs with --audio-out. The music
// stream and the Ogg path start at their virtual time and loop, fades fall
// to silence on time, loopbgm hands over from its intro to its loop, the
// music ducks under a voice, MIDI and CD tracks sound, end leaves nothing
// sounding, and long Ogg music starts at once and loops frame for frame.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/music.h"
#include "tests/media/sound_fixtures.h"
#include "tests/support/bounded_run.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/script_text.h"

namespace {

using game_script::Game;
using sound_fixtures::EndOfSound;
using sound_fixtures::FirstSound;
using sound_fixtures::Play;
using sound_fixtures::Rms;
using sound_fixtures::Samples;
using test_support::GameFolder;

constexpr double kFramesPerMs = 44.1;

void Make(const GameFolder& game, const std::string& command) {
  ASSERT_TRUE(sound_fixtures::Run("cd '" + game.Path() + "' && " + command)) << command;
}

// A sine of `seconds` at `hz` in any format FFmpeg's tool writes, at 1/8 of
// full scale (RMS about 2900).
std::string Sine(const std::string& file, double seconds, int hz = 441, int channels = 1) {
  return "ffmpeg -v error -y -f lavfi -i 'sine=frequency=" + std::to_string(hz) + ":sample_rate=44100:duration=" +
         std::to_string(seconds) + "' -ac " + std::to_string(channels) + " '" + file + "'";
}

void WriteScript(const GameFolder& game, const std::string& start, const std::string& define = "") {
  game.Write("0.txt", test_support::ShiftJisScript(Game(start, "", define)));
}

double Ms(const std::string& value) { return std::stod(value); }

// One music file per format: the stream (MP3, FLAC) and the Ogg player.
class MusicFormatTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MusicFormatTest, MusicStartsAtItsTimeAndLoops) {
  {
    const std::string file = std::string("music.") + GetParam();
    GameFolder game;
    Make(game, Sine(file, 0.5));
    WriteScript(game, "print 90,200\ngettimer %1\nbgm \"" + file + "\"\nprint 90,1800");
    const auto played = Play(game, 5000);
    ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
    const double start = Ms(played.result.Variable("%1"));
    // Starts within a few ms of its command (an MP3's encoder delay is a
    // few ms of silence) and still sounds after three of its lengths.
    EXPECT_NEAR(FirstSound(played.left) / kFramesPerMs, start, 40);
    for (double at : {start + 100, start + 700, start + 1300}) EXPECT_GT(Rms(played.left, at, at + 100), 1500) << at;
  }
}

TEST(MusicEndToEndTest, OnceMusicEndsAndStaysSilent) {
  GameFolder game;
  Make(game, Sine("once.mp3", 0.5));
  WriteScript(game, "mp3 \"once.mp3\"\nprint 90,1500");
  const auto played = Play(game, 4000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const size_t first = FirstSound(played.left);
  EXPECT_NEAR((EndOfSound(played.left) - first) / kFramesPerMs, 500, 60);
}

// bgmfadeout 1000 from full volume: 100 steps of 10 ms, halfway at
// attenuation 50 (x0.237), silent from its end on; both paths.
TEST_P(MusicFormatTest, AFadeOutFallsToSilenceOnTime) {
  {
    const std::string file = std::string("long.") + GetParam();
    GameFolder game;
    Make(game, Sine(file, 4));
    WriteScript(game, "bgmfadeout 1000\nbgm \"" + file +
                          "\"\nprint 90,600\ngettimer %1\nbgmstop\ngettimer %2\nprint 90,500");
    const auto played = Play(game, 6000);
    ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
    const double from = Ms(played.result.Variable("%1"));
    const double to = Ms(played.result.Variable("%2"));
    EXPECT_NEAR(to - from, 1000, 60);
    const double full = Rms(played.left, from - 300, from);
    ASSERT_GT(full, 1500);
    EXPECT_NEAR(Rms(played.left, from + 480, from + 520) / full, std::pow(10.0, -1250 / 2000.0), 0.06);
    EXPECT_LE(EndOfSound(played.left) / kFramesPerMs, to + 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, MusicFormatTest, ::testing::Values("mp3", "ogg", "flac"));

TEST(MusicEndToEndTest, AFadeInStartsSilentAndReachesTheLevel) {
  GameFolder game;
  Make(game, Sine("long.mp3", 4));
  WriteScript(game, "bgmfadein 500\ngettimer %1\nbgm \"long.mp3\"\ngettimer %2\nprint 90,1000");
  const auto played = Play(game, 6000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const double from = Ms(played.result.Variable("%1"));
  const double to = Ms(played.result.Variable("%2"));
  EXPECT_NEAR(to - from, 500, 60);
  // No burst at the start: silent until the first step, then far below
  // the full level (RMS about 2900) for the first 30 ms.
  EXPECT_LT(Rms(played.left, from, from + 4), 1);
  EXPECT_LT(Rms(played.left, from, from + 30), 400);
  EXPECT_GT(Rms(played.left, to + 100, to + 400), 1500);
}

TEST(MusicEndToEndTest, LoopBgmPlaysTheIntroOnceThenTheLoop) {
  GameFolder game;
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 intro.wav synth 0.3 square 441 vol 0.5");
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 loop.wav synth 0.2 square 441 vol 0.25");
  WriteScript(game, "loopbgm \"intro.wav\",\"loop.wav\"\nprint 90,1500");
  const auto played = Play(game, 4000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const std::vector<int16_t> intro = Samples(game.PathOf("intro.wav"));
  const std::vector<int16_t> loop = Samples(game.PathOf("loop.wav"));
  const size_t first = FirstSound(played.left);
  for (size_t i = 0; i < intro.size(); i += 101) ASSERT_EQ(played.left[first + i], intro[i]) << i;
  // The loop part follows within the sound thread's 5 ms pass, and repeats.
  size_t loopStart = first + intro.size();
  while (loopStart < played.left.size() && played.left[loopStart] == 0) ++loopStart;
  EXPECT_LE((loopStart - first - intro.size()) / kFramesPerMs, 12);
  for (size_t pass = 0; pass < 4; ++pass)
    for (size_t i = 0; i < loop.size(); i += 97)
      ASSERT_EQ(played.left[loopStart + pass * loop.size() + i], loop[i]) << pass << " " << i;
}

// The music on the right only, a voice on the left only: the right side
// shows the music's level while the voice plays and after it.
TEST(MusicEndToEndTest, DuckingLowersTheMusicUnderAVoiceAndRestoresIt) {
  GameFolder game;
  Make(game, "sox -D -n -r 44100 -c 2 -b 16 music.wav synth 4 square 441 vol 0.5 remix 0 1");
  Make(game, "sox -D -n -r 44100 -c 2 -b 16 voice.wav synth 0.8 square 300 vol 0.5 remix 1 0");
  WriteScript(game,
              "bgmdownmode 1\nbgm \"music.wav\"\nprint 90,500\ngettimer %1\ndwave 0,\"voice.wav\"\nprint 90,1600");
  const auto played = Play(game, 6000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const double voice = Ms(played.result.Variable("%1"));
  const double full = Rms(played.right, voice - 300, voice);
  ASSERT_GT(full, 10000);
  // Down to half the player's level (attenuation 50) well before the voice ends.
  EXPECT_NEAR(Rms(played.right, voice + 600, voice + 780) / full, std::pow(10.0, -1250 / 2000.0), 0.03);
  // Back up in the same steps once it has ended.
  EXPECT_NEAR(Rms(played.right, voice + 1400, voice + 1600) / full, 1.0, 0.02);
}

// A Standard MIDI File of one track: a piano note held for half a second.
std::string OneNoteMidi() {
  const std::string track = std::string("\x00\xC0\x00", 3) +            // program 0
                            std::string("\x00\x90\x45\x64", 4) +        // note on A4
                            std::string("\x83\x60\x80\x45\x40", 5) +    // 480 ticks later off
                            std::string("\x00\xFF\x2F\x00", 4);         // end of track
  std::string smf("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x03\xC0", 14);  // format 0, 960 ticks/quarter
  smf += "MTrk";
  smf += std::string("\x00\x00\x00", 3) + static_cast<char>(track.size());
  return smf + track;
}

struct MidiPlayRow {
  const char* command;
  bool soundsLate;
};

void PrintTo(const MidiPlayRow& row, std::ostream* os) { *os << row.command; }

class MidiPlayTest : public ::testing::TestWithParam<MidiPlayRow> {};

TEST_P(MidiPlayTest, AMidiFileSoundsOnceOrLooped) {
  const MidiPlayRow& c = GetParam();
  GameFolder game;
  game.Write("song.mid", OneNoteMidi());
  WriteScript(game, std::string("gettimer %1\n") + c.command + " \"song.mid\"\nprint 90,3000");
  const auto played = Play(game, 6000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const double start = Ms(played.result.Variable("%1"));
  EXPECT_NEAR(FirstSound(played.left) / kFramesPerMs, start, 30);
  EXPECT_GT(Rms(played.left, start + 50, start + 300), 100);
  // A loop starts the note again at the sequence's end; once, only its
  // release follows.
  EXPECT_EQ(Rms(played.left, start + 2600, start + 2850) > 100, c.soundsLate);
  if (!c.soundsLate) {
    EXPECT_LT(EndOfSound(played.left) / kFramesPerMs, start + 4000);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, MidiPlayTest,
                         ::testing::Values(MidiPlayRow{"playonce", false}, MidiPlayRow{"play", true}),
                         [](const ::testing::TestParamInfo<MidiPlayRow>& info) { return info.param.command; });

TEST(MusicEndToEndTest, ACdTrackPlaysFromTheGameFolderAndLoopsOnItsCompletion) {
  GameFolder game;
  game.Write("cd/placeholder", "");
  Make(game, Sine("cd/Track02.ogg", 0.4));
  Make(game, Sine("cd/track03.ogg", 0.4, 880));
  WriteScript(game, "gettimer %1\nplay \"*2\"\nprint 90,1500\nplaystop\ngettimer %2\nplayonce \"*9\"\nprint 90,1500");
  const auto played = Play(game, 8000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const double start = Ms(played.result.Variable("%1"));
  EXPECT_NEAR(FirstSound(played.left) / kFramesPerMs, start, 20);
  // Its completion notice starts it again: it still sounds after its end.
  EXPECT_GT(Rms(played.left, start + 500, start + 1400), 1500);
  // Track 9 of a 3-track disc is the last, once.
  const double stop = Ms(played.result.Variable("%2"));
  EXPECT_GT(Rms(played.left, stop + 50, stop + 350), 1500);
  EXPECT_LT(Rms(played.left, stop + 600, stop + 1400), 1);
}

TEST(MusicEndToEndTest, EndLeavesNoAudioAfterIt) {
  GameFolder game;
  Make(game, Sine("music.mp3", 5));
  game.Write("cd/placeholder", "");
  Make(game, Sine("cd/track02.ogg", 5));
  WriteScript(game, "bgm \"music.mp3\"\nplay \"*2\"\nprint 90,400\ngettimer %1");
  const auto played = Play(game, 6000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  EXPECT_LE(EndOfSound(played.left) / kFramesPerMs, Ms(played.result.Variable("%1")) + 40);
}

TEST(MusicEndToEndTest, MissingMusicIsALoadErrorUnlessSilenced) {
  GameFolder game;
  WriteScript(game, "bgm \"none.mp3\"");
  const auto played = Play(game, 6000);
  EXPECT_EQ(played.result.exitStatus, 1) << played.result.output;
  ASSERT_EQ(played.result.boxes.size(), 1u);
  EXPECT_NE(played.result.boxes[0].text.find("none.mp3"), std::string::npos);

  GameFolder silenced;
  silenced.Write("bad.mp3", "not music at all");
  WriteScript(silenced, "bgm \"none.mp3\"\nbgm \"bad.mp3\"\nloopbgm \"none.wav\",\"none.wav\"\nprint 90,300", "noloaderror\n");
  const auto quiet = Play(silenced, 3000);
  EXPECT_EQ(quiet.result.exitStatus, 0) << quiet.result.output;
  EXPECT_EQ(EndOfSound(quiet.left), 0u);
}

// winexec stops the CD and the waveaudio device before its question, whatever
// the answer, and leaves the music playing.
struct WinexecRow {
  const char* name;
  const char* start;
  bool soundsOn;
};

void PrintTo(const WinexecRow& row, std::ostream* os) { *os << row.start; }

class WinexecAudioTest : public ::testing::TestWithParam<WinexecRow> {};

TEST_P(WinexecAudioTest, TheCdAndTheWaveaudioStopButNotTheMusic) {
  const WinexecRow& row = GetParam();
  GameFolder game;
  game.Write("cd/placeholder", "");
  Make(game, Sine("cd/Track02.ogg", 0.4));
  Make(game, Sine("w.wav", 0.4));
  Make(game, Sine("m.ogg", 0.4));
  WriteScript(game, std::string(row.start) + "\nprint 90,600\ngettimer %1\nwinexec \"nothing.sh\",0\nprint 90,1500");
  const auto played = Play(game, 6000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const double asked = Ms(played.result.Variable("%1"));
  EXPECT_GT(Rms(played.left, asked - 400, asked - 100), 1500);
  if (row.soundsOn) EXPECT_GT(Rms(played.left, asked + 300, asked + 1300), 1500);
  else EXPECT_LE(EndOfSound(played.left) / kFramesPerMs, asked + 30);
}

INSTANTIATE_TEST_SUITE_P(Sources, WinexecAudioTest,
                         ::testing::Values(WinexecRow{"cd", "play \"*2\"", false},
                                           WinexecRow{"waveaudio", "waveloop \"w.wav\"", false},
                                           WinexecRow{"music", "bgm \"m.ogg\"", true}),
                         [](const ::testing::TestParamInfo<WinexecRow>& info) { return info.param.name; });

}  // namespace

namespace {

struct MusicErrorRow {
  const char* name;
  const char* script;
  const char* caption;
  const char* message;
};

void PrintTo(const MusicErrorRow& row, std::ostream* os) { *os << row.script; }

class MusicCommandErrorTest : public ::testing::TestWithParam<MusicErrorRow> {};

TEST_P(MusicCommandErrorTest, CommandErrorsEndTheRunWithTheirTexts) {
  const MusicErrorRow& c = GetParam();
  const auto result = game_script::RunScript(Game(c.script));
  EXPECT_EQ(result.exitStatus, 1);
  ASSERT_EQ(result.boxes.size(), 1u) << result.output;
  EXPECT_EQ(result.boxes[0].caption, c.caption);
  EXPECT_EQ(result.boxes[0].text.rfind(c.message, 0), 0u) << result.boxes[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MusicCommandErrorTest,
    ::testing::Values(MusicErrorRow{"play", "play \"*-1\"", "CD-DA再生エラー", "The specified parameter is out of range"},
                      MusicErrorRow{"bgmvol", "bgmvol 101", "ボリュームは０～１００です。", "エラー"},
                      MusicErrorRow{"getbgmvol", "getbgmvol 5", "構文エラー", "getbgmvolの第一引数は数字変数です。"},
                      MusicErrorRow{"getcdvol", "getcdvol $1", "構文エラー", "getcdvolの第一引数は数字変数です。"}),
    [](const ::testing::TestParamInfo<MusicErrorRow>& info) { return info.param.name; });

}  // namespace

namespace {

// A quiet first quarter second, then a loud one: a start position of 0.25 s
// plays and loops the loud part only; an unclosed parenthesis plays nothing.
TEST(MusicEndToEndTest, AStartPositionPlaysAndLoopsFromThere) {
  GameFolder game;
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 quiet.wav synth 0.25 square 441 vol 0.2");
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 loud.wav synth 0.25 square 441 vol 0.8");
  Make(game, "sox quiet.wav loud.wav music.ogg");
  WriteScript(game, "bgm \"(0.3music.ogg\"\nprint 90,300\ngettimer %1\nbgm \"(0.25)music.ogg\"\nprint 90,1200");
  const auto played = Play(game, 5000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const double start = Ms(played.result.Variable("%1"));
  EXPECT_NEAR(FirstSound(played.left) / kFramesPerMs, start, 5);
  for (double at : {start + 20, start + 300, start + 800}) EXPECT_GT(Rms(played.left, at, at + 200), 15000) << at;
}

}  // namespace

namespace {

// A playlist or a streaming manifest is music data like any other: what it
// names, here an address on this machine, is never opened, whether `bgm` or
// `wave` plays it.
class HostileManifestTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HostileManifestTest, ManifestsInMusicFilesConnectNowhere) {
  test_support::LoopbackListener listener;
  ASSERT_TRUE(listener.Listening());
  const std::string address = "http://127.0.0.1:" + std::to_string(listener.Port());
  const std::string manifest =
      std::string(GetParam()) == "playlist"
          ? "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + address + "/a.ts\n#EXT-X-ENDLIST\n"
          : "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
            "mediaPresentationDuration=\"PT1S\" minBufferTime=\"PT1S\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">"
            "<Period><AdaptationSet mimeType=\"audio/mp4\"><Representation id=\"a\" bandwidth=\"64000\" codecs=\"mp4a.40.2\">"
            "<BaseURL>" + address + "/a.mp4</BaseURL></Representation></AdaptationSet></Period></MPD>\n";
  SCOPED_TRACE(manifest);
  GameFolder game;
  game.Write("list.mp3", manifest);
  game.Write("list.wav", manifest);
  WriteScript(game, "bgm \"list.mp3\"\nprint 90,300\nbgmstop\nwave \"list.wav\"\nprint 90,300");
  const auto played = Play(game, 4000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  EXPECT_EQ(listener.Connections(), 0);
  EXPECT_EQ(EndOfSound(played.left), 0u);
}

// The listener's port is known only inside the test, so a row names its
// manifest and the test writes it.
INSTANTIATE_TEST_SUITE_P(HostileMusic, HostileManifestTest, ::testing::Values("playlist", "dash"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A MIDI file whose one track holds only its end marker has no length: looped
// by any of the three commands it once went round for ever inside one render
// of the synthesiser, holding the lock the window's timer waits for. It now
// starts again once a mixing period at most, and the script runs on to its
// end, on the virtual clock and on the real one.
struct EmptyMidiRow {
  const char* command;
  bool realtime;
};

void PrintTo(const EmptyMidiRow& row, std::ostream* os) { *os << row.command << (row.realtime ? " realtime" : ""); }

class EmptyMidiLoopTest : public ::testing::TestWithParam<EmptyMidiRow> {};

TEST_P(EmptyMidiLoopTest, ALoopedSongWithNoLengthLetsTheScriptGoOn) {
  const EmptyMidiRow& c = GetParam();
  GameFolder game;
  game.Write("m.mid", std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x04\x00\xFF\x2F\x00", 26));
  WriteScript(game, std::string("resettimer\n") + c.command + " \"m.mid\"\nwaittimer 1000\ngettimer %1");
  test_support::HeadlessOptions options;
  options.screenshot = false;
  options.realSecondsLimit = 60;
  options.extraArguments = {"--max-real-ms", "20000"};
  if (c.realtime) options.extraArguments.push_back("--realtime");
  const test_support::HeadlessResult run = test_support::RunHeadless(game.Path(), options);
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_TRUE(run.boxes.empty());
  if (!c.realtime) {
    EXPECT_GE(Ms(run.Variable("%1")), 1000);
    EXPECT_LT(Ms(run.Variable("%1")), 1050);
  }
}

INSTANTIATE_TEST_SUITE_P(HostileMusic, EmptyMidiLoopTest,
                         ::testing::Values(EmptyMidiRow{"bgm", false}, EmptyMidiRow{"mp3loop", false},
                                           EmptyMidiRow{"play", false}, EmptyMidiRow{"bgm", true},
                                           EmptyMidiRow{"mp3loop", true}, EmptyMidiRow{"play", true}),
                         [](const ::testing::TestParamInfo<EmptyMidiRow>& info) {
                           return std::string(info.param.command) + (info.param.realtime ? "_realtime" : "");
                         });

// A 4 KB WAVE at 1 Hz would be resampled into most of a gigabyte: below the
// mixer's lowest rate (100 Hz) no path decodes it, so the music stream, the
// waveaudio device and a channel all play nothing, at once, in a process
// limited to 1.5 GB of address space.
TEST(HostileMusic, RatesBelowTheMixersArePlayedByNothing) {
  GameFolder game;
  Make(game, "sox -D -n -r 1 -c 1 -b 16 slow.wav synth 2048 square 0.1 vol 0.5");
  ASSERT_LT(std::filesystem::file_size(game.PathOf("slow.wav")), 4200u);
  // 100 Hz, the lowest rate the mixer takes, still plays.
  Make(game, "sox -D -n -r 100 -c 1 -b 16 lowest.wav synth 0.5 square 10 vol 0.5");
  WriteScript(game,
              "bgm \"slow.wav\"\nprint 90,300\nbgmstop\nwave \"slow.wav\"\nprint 90,300\nwavestop\n"
              "dwave 1,\"slow.wav\"\nprint 90,300\ngettimer %1\nwave \"lowest.wav\"\nprint 90,700");
  const auto start = std::chrono::steady_clock::now();
  const auto played = Play(game, 6000, {}, test_support::kUnderSanitizerShadow ? -1 : 1500000LL * 1024);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  EXPECT_TRUE(played.result.boxes.empty());
  EXPECT_NEAR(FirstSound(played.left) / kFramesPerMs, Ms(played.result.Variable("%1")), 5);
  if (!test_support::kUnderSanitizerShadow) {
    EXPECT_LT(elapsed, std::chrono::seconds(3)) << "well under a second when the machine is idle";
  }
}

// Every fade-out entry while loopbgm waits for its intro's end: the sound
// thread takes the music lock every 5 ms then, and the fades sleep. Each run
// must go on past the entry, on the virtual clock and on the real one.
struct FadeEntryCase {
  const char* entry;
  bool realtime;
};

class FadeWhileHandingOverTest : public ::testing::TestWithParam<FadeEntryCase> {};

TEST_P(FadeWhileHandingOverTest, TheScriptGoesOnPastTheFade) {
  const FadeEntryCase& c = GetParam();
  GameFolder game;
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 intro.wav synth 0.3 square 441 vol 0.5");
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 loop.wav synth 0.5 square 441 vol 0.5");
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 music.wav synth 2 square 300 vol 0.5");
  WriteScript(game, std::string("bgmfadeout 100\nbgm \"music.wav\"\nloopbgm \"intro.wav\",\"loop.wav\"\nwait 10\n") +
                        c.entry + "\nmov %1,1");
  std::vector<std::string> extra;
  if (c.realtime) extra.push_back("--realtime");
  // The script ends well under a second after its start; on the real clock a
  // busy machine may take longer to get there, and only a hang takes the limit.
  const auto played = Play(game, c.realtime ? 20000 : 3000, extra);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  EXPECT_EQ(played.result.Variable("%1"), "1");
}

std::vector<FadeEntryCase> FadeEntryCases() {
  const char* entries[] = {
      "loopbgmstop",
      "loopbgm \"intro.wav\",\"loop.wav\"",
      "bgmstop",
      "mp3fadeout 100\nmp3stop",
      "bgm \"music.wav\"",
      "stop",
      // A volume the buffer refuses is retried after sleeps, under ducking.
      "bgmdownmode 1\ndwave 1,\"loop.wav\"\nchvol 1,150",
  };
  std::vector<FadeEntryCase> cases;
  for (const char* entry : entries)
    for (bool realtime : {false, true}) cases.push_back({entry, realtime});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Entries, FadeWhileHandingOverTest, ::testing::ValuesIn(FadeEntryCases()),
                         [](const ::testing::TestParamInfo<FadeEntryCase>& info) {
                           std::string name = std::to_string(info.index / 2) + "_";
                           for (const char* p = info.param.entry; *p && *p != ' ' && *p != '\n'; ++p) name += *p;
                           return name + (info.param.realtime ? "_realtime" : "_virtual");
                         });

// The intro ends 50 ms into a 200 ms fade: the loop it hands over to starts
// at the fade's level, not at full, and nothing sounds once the fade is done.
TEST(MusicEndToEndTest, ALoopBgmHandedOverDuringItsFadeStartsAtTheFadesLevel) {
  GameFolder game;
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 intro.wav synth 0.06 square 441 vol 0.5");
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 loop.wav synth 1 square 441 vol 0.5");
  WriteScript(game,
              "bgmfadeout 200\nloopbgm \"intro.wav\",\"loop.wav\"\nwait 10\ngettimer %1\nloopbgmstop\ngettimer "
              "%2\nwait 300");
  const auto played = Play(game, 3000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const double from = Ms(played.result.Variable("%1"));
  const double to = Ms(played.result.Variable("%2"));
  EXPECT_NEAR(to - from, 200, 30);
  const double full = Rms(Samples(game.PathOf("loop.wav")), 0, 500);
  ASSERT_GT(full, 10000);
  // About attenuation 75 and more in the fade's last quarter: x0.12 at most.
  EXPECT_LT(Rms(played.left, from + 150, to), 0.2 * full);
  EXPECT_LE(EndOfSound(played.left) / kFramesPerMs, to + 2);
}

}  // namespace

namespace {

// With bgmfadeout 1000, definereset stops the music as the script's own stop
// does, over a second; reset stops it at once. The game reset keeps %300 and
// stays silent; the restarted one plays again, but only once its window has
// been shown, half a second after the restart.
struct ResetRow {
  const char* command;
  bool fades;
};

void PrintTo(const ResetRow& row, std::ostream* os) { *os << row.command; }

class ResetMusicTest : public ::testing::TestWithParam<ResetRow> {};

TEST_P(ResetMusicTest, DefineresetFadesTheMusicOutAndResetCutsIt) {
  const ResetRow& c = GetParam();
  GameFolder game;
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 music.wav synth 5 square 441 vol 0.5");
  WriteScript(game, std::string("if %300==1 goto *quiet\nmov %300,1\nbgmfadeout 1000\nbgm \"music.wav\"\nwait 1000\n") +
                        c.command + "\n*quiet\nwait 2000");
  const auto played = Play(game, 6000);
  ASSERT_NE(played.result.exitStatus, 1) << played.result.output;
  const double start = FirstSound(played.left) / kFramesPerMs;
  const double full = Rms(played.left, start + 500, start + 900);
  ASSERT_GT(full, 10000);
  const std::vector<int16_t> firstPass(played.left.begin(),
                                       played.left.begin() + static_cast<long>((start + 2450) * kFramesPerMs));
  const double end = EndOfSound(firstPass) / kFramesPerMs - start;
  if (c.fades) {
    EXPECT_NEAR(end, 2000, 60);
    // Halfway at attenuation 50: x0.237.
    EXPECT_NEAR(Rms(played.left, start + 1480, start + 1520) / full, std::pow(10.0, -1250 / 2000.0), 0.06);
  } else {
    EXPECT_NEAR(end, 1000, 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, ResetMusicTest,
                         ::testing::Values(ResetRow{"definereset", true}, ResetRow{"reset", false}),
                         [](const ::testing::TestParamInfo<ResetRow>& info) { return info.param.command; });

// Where `part` begins in `heard`, looked for from `from` to `to` (npos when
// its first 4000 frames are nowhere there).
size_t Where(const std::vector<int16_t>& heard, const std::vector<int16_t>& part, size_t from, size_t to) {
  const size_t n = std::min<size_t>(4000, part.size());
  for (size_t at = from; at < to && at + n <= heard.size(); ++at)
    if (std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(n), heard.begin() + static_cast<std::ptrdiff_t>(at)))
      return at;
  return std::string::npos;
}

// Ogg music long enough to be played as it is decoded loops frame for
// frame as sox decodes the file: from its start, from a start position,
// and as a loopbgm intro followed by its loop part (which starts at the
// sound thread's next pass after the intro).
// The parts of the two files a row hears: all of a.ogg, a.ogg from 2.5 s,
// all of b.ogg.
enum class OggPart { kA, kAFrom2_5, kB };

struct LongOggRow {
  const char* name;
  const char* command;
  OggPart first;  // heard once
  OggPart loop;   // then again and again
};

void PrintTo(const LongOggRow& row, std::ostream* os) { *os << row.command; }

class LongOggMusicTest : public ::testing::TestWithParam<LongOggRow> {};

TEST_P(LongOggMusicTest, LongOggMusicLoopsFrameForFrame) {
  const LongOggRow& row = GetParam();
  GameFolder game;
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 a.wav synth 6 square 441 vol 0.5 && sox a.wav a.ogg");
  Make(game, "sox -D -n -r 44100 -c 1 -b 16 b.wav synth 5 square 300 vol 0.3 && sox b.wav b.ogg");
  const std::vector<int16_t> a = Samples(game.PathOf("a.ogg"));
  const std::vector<int16_t> b = Samples(game.PathOf("b.ogg"));
  ASSERT_GT(a.size(), 44100u * 5);
  const std::vector<int16_t> aFrom2_5(a.begin() + 110250, a.end());
  const auto part = [&](OggPart p) { return p == OggPart::kA ? &a : p == OggPart::kB ? &b : &aFrom2_5; };
  const struct {
    const char* command;
    const std::vector<int16_t>* first;
    const std::vector<int16_t>* loop;
  } c{row.command, part(row.first), part(row.loop)};
  WriteScript(game, std::string(c.command) + "\nwait 19000");
  const auto played = Play(game, 25000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const size_t sound = FirstSound(played.left);
  const size_t first = Where(played.left, *c.first, sound > 300 ? sound - 300 : 0, sound + 300);
  ASSERT_NE(first, std::string::npos);
  for (size_t i = 0; i < c.first->size(); ++i) ASSERT_EQ(played.left[first + i], (*c.first)[i]) << i;
  const size_t after = first + c.first->size();
  // The Ogg player's loop has no gap; the hand-over waits for a pass.
  const size_t loopStart = Where(played.left, *c.loop, after, after + (c.first == c.loop ? 1 : 4410));
  ASSERT_NE(loopStart, std::string::npos);
  for (size_t pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < c.loop->size(); ++i)
      ASSERT_EQ(played.left[loopStart + pass * c.loop->size() + i], (*c.loop)[i]) << pass << " " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LongOggMusicTest,
    ::testing::Values(LongOggRow{"bgm", "bgm \"a.ogg\"", OggPart::kA, OggPart::kA},
                      LongOggRow{"bgm_from_2_5", "bgm \"(2.5)a.ogg\"", OggPart::kAFrom2_5, OggPart::kAFrom2_5},
                      LongOggRow{"loopbgm", "loopbgm \"b.ogg\",\"a.ogg\"", OggPart::kB, OggPart::kA}),
    [](const ::testing::TestParamInfo<LongOggRow>& info) { return info.param.name; });

// Four minutes of Ogg music (0.7 s or more to decode whole) start at once
// on each road that plays Ogg: the window goes on and the first sample
// sounds soon after the command (a loaded machine takes tens of ms). Real
// time, so that a wait shows.
struct LongOggStartRow {
  const char* name;
  const char* command;
};

void PrintTo(const LongOggStartRow& row, std::ostream* os) { *os << row.command; }

class LongOggStartTest : public ::testing::TestWithParam<LongOggStartRow> {};

TEST_P(LongOggStartTest, ALongOggTrackStartsWithoutWaitingForItsDecode) {
  const char* command = GetParam().command;
  GameFolder game;
  Make(game, Sine("long.ogg", 240, 441, 2));
  WriteScript(game, std::string("gettimer %1\n") + command + "\ngettimer %2\nprint 90,300");
  const auto played = Play(game, 20000, {"--realtime"});
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const double start = Ms(played.result.Variable("%1"));
  EXPECT_LT(Ms(played.result.Variable("%2")) - start, 300);
  EXPECT_LT(FirstSound(played.left) / kFramesPerMs - start, 300);
  EXPECT_GT(Rms(played.left, start + 200, start + 300), 1500);
}

INSTANTIATE_TEST_SUITE_P(Roads, LongOggStartTest,
                         ::testing::Values(LongOggStartRow{"bgm", "bgm \"long.ogg\""},
                                           LongOggStartRow{"loopbgm", "loopbgm \"long.ogg\",\"long.ogg\""},
                                           LongOggStartRow{"dwave", "dwave 1,\"long.ogg\""}),
                         [](const ::testing::TestParamInfo<LongOggStartRow>& info) { return info.param.name; });

}  // namespace

namespace {

// The largest difference between `part` and `heard` from `at` on.
int WorstOff(const std::vector<int16_t>& heard, size_t at, const std::vector<int16_t>& part, size_t n) {
  int worst = 0;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(heard[at + i] - part[i]));
  return worst;
}

// How often the run opened a file of that name, from strace's record.
long OpensOf(const std::string& log, const std::string& name) {
  std::istringstream lines(test_support::ReadHostFile(log));
  long opens = 0;
  for (std::string line; std::getline(lines, line);) {
    const bool named = line.find("\"" + name + "\"") != std::string::npos || line.find("/" + name + "\"") != std::string::npos;
    if (named && line.find(" openat") != std::string::npos) ++opens;
  }
  return opens;
}

std::vector<std::string> TracingOpens(const std::string& log) {
  return {"strace", "-f", "-qq", "-e", "trace=openat,openat2", "-o", log};
}

struct LoopedFormat {
  const char* file;
  const char* make;  // from sweep.wav
  bool bySox;        // decoded by sox for the comparison, else by FFmpeg's tool at 44100 Hz
  int tolerance;     // the two resamplers' difference where the file is resampled
};

void PrintTo(const LoopedFormat& f, std::ostream* os) { *os << f.file; }

class LoopedStreamMusicTest : public ::testing::TestWithParam<LoopedFormat> {};

// Looped music through the stream: every join follows the file's last
// sample with its first, as independent decoders give the file, for four
// passes; and the engine reads the file no more often than to play it once.
TEST_P(LoopedStreamMusicTest, EachJoinIsTheFileEndToEndAndTheFileIsReadOnce) {
  if (!sound_fixtures::Run("command -v strace")) GTEST_SKIP() << "strace is missing (it counts the file's opens)";
  const LoopedFormat& f = GetParam();
  GameFolder game;
  Make(game, "sox -D -n -r 44100 -c 2 -b 16 sweep.wav synth 0.5 sine 300-3000 vol 0.5");
  Make(game, f.make);
  const std::vector<int16_t> stereo =
      f.bySox ? Samples(game.PathOf(f.file))
              : sound_fixtures::DecodedBy("ffmpeg -v error -y -i '" + game.PathOf(f.file) + "' -ar 44100 -f s16le '" +
                                              game.PathOf("file.raw") + "'",
                                          game.PathOf("file.raw"));
  std::vector<int16_t> file;
  for (size_t i = 0; i < stereo.size(); i += 2) file.push_back(stereo[i]);
  ASSERT_GT(file.size(), 20000u);
  long opens[2];
  for (int looped = 0; looped < 2; ++looped) {
    WriteScript(game, std::string("print 90,200\n") + (looped ? "bgm" : "mp3") + " \"" + f.file + "\"\nprint 90,2400");
    const std::string log = game.PathOf("strace.log");
    const auto played = Play(game, 5000, {}, -1, TracingOpens(log));
    ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
    opens[looped] = OpensOf(log, f.file);
    if (!looped) continue;
    const size_t sound = FirstSound(played.left);
    size_t first = sound;
    for (size_t at = sound > 300 ? sound - 300 : 0; at < sound + 300; ++at)
      if (WorstOff(played.left, at, file, 4000) < WorstOff(played.left, first, file, 4000)) first = at;
    ASSERT_GE(played.left.size(), first + 4 * file.size());
    for (int pass = 0; pass < 4; ++pass)
      EXPECT_LE(WorstOff(played.left, first + pass * file.size(), file, file.size()), f.tolerance) << "pass " << pass;
  }
  EXPECT_GE(opens[0], 1);
  EXPECT_EQ(opens[1], opens[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LoopedStreamMusicTest,
    ::testing::Values(LoopedFormat{"music.wav", "cp sweep.wav music.wav", true, 0},
                      LoopedFormat{"music.flac", "sox sweep.wav music.flac", true, 0},
                      LoopedFormat{"music.mp3", "ffmpeg -v error -y -i sweep.wav -c:a libmp3lame music.mp3", false, 0},
                      LoopedFormat{"music.opus", "ffmpeg -v error -y -i sweep.wav -c:a libopus music.opus", false, 0}),
    [](const auto& info) { return std::string(info.param.file).substr(6); });

// A mono file through the stream sounds on both sides at its own level, as
// the sound channels play one, sample for sample as sox decodes it.
class MonoMusicTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MonoMusicTest, MonoMusicSoundsAtItsFullLevelOnBothSides) {
  const char* file = GetParam();
  GameFolder game;
  Make(game, std::string("sox -D -n -r 44100 -c 1 -b 16 ") + file + " synth 0.5 sine 300-3000 vol 0.5");
  const std::vector<int16_t> mono = Samples(game.PathOf(file));
  WriteScript(game, std::string("print 90,200\nmp3 \"") + file + "\"\nprint 90,1000");
  const auto played = Play(game, 3000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const size_t first = Where(played.left, mono, 0, played.left.size());
  ASSERT_NE(first, std::string::npos) << "the file's samples are not in the left channel";
  ASSERT_GE(played.left.size(), first + mono.size());
  EXPECT_EQ(WorstOff(played.left, first, mono, mono.size()), 0);
  EXPECT_EQ(WorstOff(played.right, first, mono, mono.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, MonoMusicTest, ::testing::Values("music.wav", "music.flac"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param).substr(6); });

}  // namespace

namespace {

// Looped MIDI music starts its sequence again in the synthesiser it has:
// the note still sounds long after the sequence's end, and the SoundFont is
// read no more often than for one play.
TEST(MusicEndToEndTest, LoopedMidiMusicGoesRoundInItsSynthesiser) {
  if (!sound_fixtures::Run("command -v strace")) GTEST_SKIP() << "strace is missing (it counts the file's opens)";
  GameFolder game;
  game.Write("song.mid", OneNoteMidi());
  long opens[2];
  for (int looped = 0; looped < 2; ++looped) {
    WriteScript(game, std::string("gettimer %1\n") + (looped ? "bgm" : "mp3") + " \"song.mid\"\nprint 90,3000");
    const std::string log = game.PathOf("strace.log");
    const auto played = Play(game, 6000, {}, -1, TracingOpens(log));
    ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
    opens[looped] = OpensOf(log, std::filesystem::path(SoundFontPath()).filename().string());
    const double start = Ms(played.result.Variable("%1"));
    EXPECT_EQ(Rms(played.left, start + 2600, start + 2850) > 100, looped == 1);
  }
  EXPECT_GE(opens[0], 1);
  EXPECT_EQ(opens[1], opens[0]);
}

}  // namespace

namespace {

// The quietest 20 ms of the channel over [fromMs, toMs), as an RMS.
double QuietestRms(const std::vector<int16_t>& s, double fromMs, double toMs) {
  double quietest = 1e9;
  for (double at = fromMs; at + 20 <= toMs; at += 5) quietest = std::min(quietest, Rms(s, at, at + 20));
  return quietest;
}

// Under a fade-in, looped music is started again at each end by the timer
// and fades in anew, whether the fade-in was set before the music or while
// it plays (the stream then stops going round by itself after the pass it
// has decoded, up to a second ahead); without one it never falls quiet.
struct FadeInRow {
  const char* name;
  const char* script;
  double quietFromMs;  // after the music's start
  bool fallsQuiet;
};

void PrintTo(const FadeInRow& row, std::ostream* os) { *os << row.name; }

class FadeInLoopTest : public ::testing::TestWithParam<FadeInRow> {};

TEST_P(FadeInLoopTest, AFadeInAppliesAgainToEachPassOfLoopedMusic) {
  const FadeInRow& c = GetParam();
  GameFolder game;
  Make(game, Sine("m.wav", 0.5, 441, 2));
  WriteScript(game, std::string(c.script) + "\nprint 90,3000");
  const auto played = Play(game, 6000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const double start = Ms(played.result.Variable("%1"));
  const std::vector<int16_t> file = Samples(game.PathOf("m.wav"));
  const double full = Rms(file, 0, 1000);  // both channels alike, interleaved
  ASSERT_GT(full, 1500);
  EXPECT_EQ(QuietestRms(played.left, start + c.quietFromMs, start + 3000) < full / 3, c.fallsQuiet);
}

INSTANTIATE_TEST_SUITE_P(
    FadeIns, FadeInLoopTest,
    ::testing::Values(FadeInRow{"set_before", "bgmfadein 300\ngettimer %1\nbgm \"m.wav\"", 500, true},
                      FadeInRow{"set_while_playing", "gettimer %1\nbgm \"m.wav\"\nwait 100\nbgmfadein 300", 500, true},
                      FadeInRow{"none", "gettimer %1\nbgm \"m.wav\"", 100, false}),
    [](const ::testing::TestParamInfo<FadeInRow>& info) { return info.param.name; });

// Looped music ends at bgmstop, and a new bgm during a loop replaces it:
// from then on only the new music sounds, looped in its turn.
class LoopEndTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LoopEndTest, StopOrNewMusicEndsALoop) {
  const char* next = GetParam();
  GameFolder game;
  Make(game, "sox -D -n -r 44100 -c 2 -b 16 m.wav synth 0.5 sine 300-3000 vol 0.5");
  Make(game, "sox -D -n -r 44100 -c 2 -b 16 other.wav synth 0.3 square 441 vol 0.5");
  WriteScript(game, std::string("bgm \"m.wav\"\nprint 90,1200\ngettimer %1\n") + next + "\nprint 90,1500");
  const auto played = Play(game, 6000);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const auto stop = static_cast<size_t>(Ms(played.result.Variable("%1")) * kFramesPerMs);
  const std::vector<int16_t> other = Samples(game.PathOf("other.wav"));
  const bool replaced = std::string(next) != "bgmstop";
  if (!replaced) {
    EXPECT_LE(EndOfSound(played.left), stop + 2 * kFramesPerMs);
    return;
  }
  std::vector<int16_t> left;
  for (size_t i = 0; i < other.size(); i += 2) left.push_back(other[i]);
  const size_t at = Where(played.left, left, stop, stop + 100 * kFramesPerMs);
  ASSERT_NE(at, std::string::npos);
  ASSERT_GE(played.left.size(), at + 3 * left.size());
  for (int pass = 0; pass < 3; ++pass)
    EXPECT_TRUE(std::equal(left.begin(), left.end(), played.left.begin() + static_cast<std::ptrdiff_t>(at + pass * left.size())))
        << pass;
}

INSTANTIATE_TEST_SUITE_P(Next, LoopEndTest, ::testing::Values("bgmstop", "bgm \"other.wav\""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "bgmstop" ? "bgmstop" : "new_bgm";
                         });

}  // namespace
