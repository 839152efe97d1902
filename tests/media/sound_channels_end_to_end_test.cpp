// Sound as a player hears it: headless runs with --audio-out checked frame by
// frame against fixtures made by sox and FFmpeg. When a dwave starts and
// stops, how loud the volumes make it, loops, saturation, the decoders, the
// plug-in route, and the load and volume errors.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/archive/archive_writer.h"
#include "tests/media/sound_fixtures.h"
#include "tests/plugins/test_plugins.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/script_text.h"

namespace {

using game_script::Game;
using sound_fixtures::EndOfSound;
using sound_fixtures::FirstSound;
using sound_fixtures::Play;

using sound_fixtures::Samples;
using test_support::GameFolder;

// One quarter second of output at 44100 frames a second; every fixture made by MakeTone has this
// many frames.
constexpr size_t kToneFrames = 11025;  // 0.25 s at 44100 Hz
// Output frames per virtual millisecond, used to turn gettimer values and event times into frame
// positions.
constexpr double kFramesPerMs = 44.1;

// A quarter second of a square wave at half scale that never touches 0, so
// the start and end of a play are exact frames of the output.
void MakeTone(const GameFolder& game, const std::string& name, const std::string& options = "-r 44100 -c 1 -b 16",
              const std::string& level = "0.5") {
  // Builds the sox command with -D so no dither is added and the samples are repeatable; the path
  // is single-quoted for the shell. The options and level can be changed per caller, as the rate
  // and saturation tests do.
  ASSERT_TRUE(sound_fixtures::Run("sox -D -n " + options + " '" + game.PathOf(name) + "' synth 0.25 square 441 vol " + level));
}

// The script is built by Game from the start section and the define rows, then written to 0.txt in
// Shift JIS.
void WriteScript(const GameFolder& game, const std::string& start, const std::string& define = "") {
  game.Write("0.txt", test_support::ShiftJisScript(Game(start, "", define)));
}

// The output from the first sounding frame on, `count` frames long.
std::vector<int16_t> Segment(const std::vector<int16_t>& s, size_t count) {
  // The search starts at the first nonzero sample, so leading silence in the output does not count
  // towards `count`.
  const size_t first = FirstSound(s);
  // When the output ends early the copy is shorter than `count`, so callers comparing sizes or
  // whole vectors catch a cut-off play.
  return std::vector<int16_t>(s.begin() + first, s.begin() + std::min(s.size(), first + count));
}

// The output frame of a virtual time read by gettimer (whole ms, so the
// sound starts within the millisecond that follows).
void ExpectFrameAtMs(size_t frame, const std::string& ms, long clockStartMs = 0) {
  // The gettimer text is parsed and shifted by the clock start; for "5100" with a start of 5000
  // the expected frame is 100 × 44.1 = 4410.
  const double at = (std::stol(ms) - clockStartMs) * kFramesPerMs;
  // The window is [at − 1, at + 44.1 + 1], for example 4409 to about 4456: the sound may begin
  // anywhere within the millisecond after the reading, plus one frame of rounding.
  EXPECT_GE(static_cast<double>(frame), at - 1);
  EXPECT_LE(static_cast<double>(frame), at + kFramesPerMs + 1);
}

TEST(SoundChannelsEndToEndTest, DwavePlaysAtItsVirtualTimeWholeAndOnBothSides) {
  GameFolder game;
  MakeTone(game, "tone.wav");
  WriteScript(game, "gettimer %1\ndwave 1,\"tone.wav\"\nprint 90,500\ngettimer %2\ndwave 2,\"tone.wav\"\nprint 90,500");
  // The clock's start value shifts nothing in the file: frame 0 is the start.
  const auto played = Play(game, 6000, {"--clock-start", "5000"});
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const std::vector<int16_t> tone = Samples(game.PathOf("tone.wav"));
  // The fixture has to be exactly 11025 frames, or the frame arithmetic below would be off.
  ASSERT_EQ(tone.size(), kToneFrames);
  // The first play, sample for sample, then silence until the second.
  const size_t first = FirstSound(played.left);
  // The first nonzero frame must fall in the millisecond after %1, counted from the 5000 ms clock
  // start.
  ExpectFrameAtMs(first, played.result.Variable("%1"), 5000);
  // The first play has to match the fixture sample for sample, with no scaling or resampling.
  EXPECT_EQ(Segment(played.left, kToneFrames), tone);
  // The mono tone goes to both sides equally.
  EXPECT_EQ(played.left, played.right);
  // The search for the second play starts where the first one ends. Because the tone never touches
  // 0, the first zero after a play is silence and not part of the wave.
  size_t second = first + kToneFrames;
  while (second < played.left.size() && played.left[second] == 0) ++second;
  ExpectFrameAtMs(second, played.result.Variable("%2"), 5000);
  // Nothing sounds after the second play's last frame.
  EXPECT_EQ(EndOfSound(played.left), second + kToneFrames);
}

// The engine rests through long waits with nothing playing (its timer, its
// sound thread and the real device sleep); a sound started afterwards still
// lands on its own frame, whole from its first sample, after pure silence.
TEST(SoundChannelsEndToEndTest, ASoundAfterALongSilencePlaysWholeFromItsFirstFrame) {
  GameFolder game;
  MakeTone(game, "tone.wav");
  // The first dwave plays before the text wait. The second starts only after btnwait has returned,
  // with %1 read just before it.
  WriteScript(game, "dwave 1,\"tone.wav\"\nあ@\nbtnwait %5\ngettimer %1\ndwave 2,\"tone.wav\"\nprint 90,500");
  // Clicks at 6000 and 14000 ms end the two waits, leaving seconds of silence after the first
  // tone's 250 ms.
  game.Write("play.events", "6000 click\n14000 click\n");
  // The limit of 16000 ms leaves room for the second tone after the 14000 ms click.
  const auto played = Play(game, 16000, {"--events", game.PathOf("play.events")});
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const std::vector<int16_t> tone = Samples(game.PathOf("tone.wav"));
  const size_t first = FirstSound(played.left);
  // The first play must be whole before the second play's position is looked up.
  ASSERT_EQ(Segment(played.left, kToneFrames), tone);
  size_t second = first + kToneFrames;
  while (second < played.left.size() && played.left[second] == 0) ++second;
  // The whole second play must be inside the output file for the comparison below.
  ASSERT_LE(second + kToneFrames, played.left.size());
  ExpectFrameAtMs(second, played.result.Variable("%1"));
  // 14000 × 44.1 = 617400 frames. The second play cannot come before the click that releases
  // btnwait.
  EXPECT_GT(second, static_cast<size_t>(14000 * kFramesPerMs));
  // The copy is taken by hand rather than with Segment, because Segment would start at the first
  // play.
  const std::vector<int16_t> again(played.left.begin() + static_cast<std::ptrdiff_t>(second),
                                   played.left.begin() + static_cast<std::ptrdiff_t>(second + kToneFrames));
  EXPECT_EQ(again, tone);
  // Nothing trails the second play.
  EXPECT_EQ(EndOfSound(played.left), second + kToneFrames);
}

// One row per volume command. name becomes the test name, define goes to the define section, start
// is the script, and gain is the expected linear factor on each sample.
struct VolumeRow {
  const char* name;
  const char* define;
  const char* start;
  double gain;
};

// Lets gtest print a row by its name instead of its bytes.
void PrintTo(const VolumeRow& row, std::ostream* os) { *os << row.name; }

class ChannelVolumeTest : public ::testing::TestWithParam<VolumeRow> {};

// Each row's gain is 10^(−mB/2000), with mB = (100 − volume) × 25 in the table below. For example,
// volume 50 gives 1250 mB, a factor of about 0.237.
TEST_P(ChannelVolumeTest, VolumesFollowTheMillibelLaw) {
  const VolumeRow& c = GetParam();
  GameFolder game;
  MakeTone(game, "tone.wav");
  // A copy of the tone under voice/ serves the row that plays from there (dvtone).
  game.Write("voice/placeholder", "");
  MakeTone(game, "voice/tone.wav");
  // The start text is followed by a print so that the run lasts past the tone.
  WriteScript(game, std::string(c.start) + "\nprint 90,400", c.define);
  const auto played = Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const std::vector<int16_t> tone = Samples(game.PathOf("tone.wav"));
  // Segment aligns on the first sound, so any start delay does not matter here.
  const std::vector<int16_t> heard = Segment(played.left, kToneFrames);
  ASSERT_EQ(heard.size(), tone.size());
  int worst = 0;
  for (size_t i = 0; i < tone.size(); ++i)
    worst = std::max(worst, std::abs(heard[i] - static_cast<int>(std::lround(tone[i] * c.gain))));
  // One step of error allows for rounding in the mixer.
  EXPECT_LE(worst, 1);
}

// The five rows cover sevol at 50 and 1, defvoicevol at 75, voicevol at 40 and chvol at 50. chvol
// is applied after its dwave has started, so a volume change reaches a sound that is already
// playing.
INSTANTIATE_TEST_SUITE_P(
    Volumes, ChannelVolumeTest,
    ::testing::Values(VolumeRow{"sevol_50", "", "sevol 50\ndwave 1,\"tone.wav\"", std::pow(10.0, -1250 / 2000.0)},
                      VolumeRow{"sevol_1", "", "sevol 1\ndwave 5,\"tone.wav\"", std::pow(10.0, -2475 / 2000.0)},
                      VolumeRow{"defvoicevol_75", "defvoicevol 75\n", "dvtone", std::pow(10.0, -625 / 2000.0)},
                      VolumeRow{"voicevol_40", "", "voicevol 40\ndwave 0,\"tone.wav\"", std::pow(10.0, -1500 / 2000.0)},
                      VolumeRow{"chvol_50", "", "dwave 3,\"tone.wav\"\nchvol 3,50", std::pow(10.0, -1250 / 2000.0)}),
    [](const ::testing::TestParamInfo<VolumeRow>& info) { return info.param.name; });

TEST(SoundChannelsEndToEndTest, VolumeZeroIsSilence) {
  // Volume 0 is silence; the sound is still played (and reaped).
  GameFolder game;
  MakeTone(game, "tone.wav");
  WriteScript(game, "sevol 0\ndwave 1,\"tone.wav\"\nprint 90,400");
  // EndOfSound returns 0 only when every output sample is 0.
  EXPECT_EQ(EndOfSound(Play(game).left), 0u);
}

TEST(SoundChannelsEndToEndTest, LoopsUntilStoppedAndStopsAtItsTime) {
  GameFolder game;
  MakeTone(game, "tone.wav");
  // The loop runs on channel 4 for about 1000 ms; %1 records the virtual time just before
  // dwavestop.
  WriteScript(game, "dwaveloop 4,\"tone.wav\"\nprint 90,1000\ngettimer %1\ndwavestop 4\nprint 90,300");
  const auto played = Play(game);
  const size_t first = FirstSound(played.left);
  const size_t end = EndOfSound(played.left);
  // The sound must stop in the millisecond after dwavestop was reached.
  ExpectFrameAtMs(end, played.result.Variable("%1"));
  // 1000 ms of looping is about four passes of 250 ms, so more than three whole passes must be
  // heard.
  EXPECT_GT(end - first, 3 * kToneFrames);
  // Each pass repeats the first one exactly.
  for (size_t i = first; i + kToneFrames < end; i += 997) ASSERT_EQ(played.left[i], played.left[i + kToneFrames]) << i;
}

TEST(SoundChannelsEndToEndTest, LoadedSoundsPlayWhenAskedAndChannelsSumWithSaturation) {
  GameFolder game;
  // At a level of 0.9 the samples are near ±29490, so two copies added together, near ±58980, pass
  // 32767 and must clamp.
  MakeTone(game, "loud.wav", "-r 44100 -c 1 -b 16", "0.9");
  WriteScript(game,
              "dwaveload 7,\"loud.wav\"\nprint 90,300\ndwaveplay 7\ndwave 8,\"loud.wav\"\nprint 90,400");
  const auto played = Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const std::vector<int16_t> loud = Samples(game.PathOf("loud.wav"));
  const std::vector<int16_t> heard = Segment(played.left, kToneFrames);
  ASSERT_EQ(heard.size(), loud.size());
  for (size_t i = 0; i < loud.size(); ++i) {
    // The expected value is twice the fixture sample, clamped to the int16 range, so the mixer
    // must saturate instead of wrapping.
    const int sum = std::clamp(2 * loud[i], -32768, 32767);
    ASSERT_LE(std::abs(heard[i] - sum), 1) << i;
  }
  // Nothing sounded during the 300 ms between the load and the play.
  EXPECT_GT(FirstSound(played.left), 300 * kFramesPerMs);
}

// make is the shell command that builds file. tolerance is the largest allowed sample difference,
// and viaFfmpeg picks FFmpeg as the reference decoder instead of sox.
struct DecoderRow {
  const char* file;
  const char* make;  // from tone.wav (mono 44100 Hz) in the game folder
  int tolerance;
  bool viaFfmpeg;
};

void PrintTo(const DecoderRow& row, std::ostream* os) { *os << row.file; }

class ChannelDecoderTest : public ::testing::TestWithParam<DecoderRow> {};

TEST_P(ChannelDecoderTest, DecodersMatchIndependentTools) {
  const DecoderRow& c = GetParam();
  GameFolder game;
  MakeTone(game, "tone.wav");
  // The command runs inside the game folder, so the relative names in make find tone.wav and write
  // beside it.
  ASSERT_TRUE(sound_fixtures::Run("cd '" + game.Path() + "' && " + c.make));
  WriteScript(game, std::string("dwave 2,\"") + c.file + "\"\nprint 90,400");
  const auto played = Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  // What sox decodes from the same file (FFmpeg's tool for ADPCM, whose
  // rounding sox does not share), left channel.
  std::vector<int16_t> expected = c.viaFfmpeg ? sound_fixtures::SamplesViaFfmpeg(game.PathOf(c.file))
                                              : Samples(game.PathOf(c.file));
  // The stereo Ogg decodes interleaved, left then right; the even-indexed samples form the left
  // channel that is compared.
  if (std::string(c.file) == "stereo.ogg") {
    std::vector<int16_t> left;
    for (size_t i = 0; i < expected.size(); i += 2) left.push_back(expected[i]);
    expected = left;
  }
  // Sox widens 8-bit data by a shift as we do.
  const size_t first = FirstSound(played.left);
  // Both sides are aligned on their first nonzero sample. Leading zeros in the reference decode
  // are skipped, just as Segment skips silence in the output.
  size_t lead = FirstSound(expected);
  // The output must hold everything in the reference from its first sound onwards.
  ASSERT_GE(played.left.size(), first + expected.size() - lead);
  int worst = 0;
  for (size_t i = lead; i < expected.size(); ++i)
    worst = std::max(worst, std::abs(played.left[first + i - lead] - expected[i]));
  // Every row has a tolerance of 0, so each decoder must agree exactly with its reference tool.
  EXPECT_LE(worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChannelDecoderTest,
    ::testing::Values(DecoderRow{"tone.ogg", "sox tone.wav -C 6 tone.ogg", 0, false},
                      DecoderRow{"stereo.ogg", "sox tone.wav -c 2 stereo.ogg", 0, false},
                      DecoderRow{"ms.wav", "sox tone.wav -e ms-adpcm ms.wav", 0, true},
                      DecoderRow{"ima.wav", "sox tone.wav -e ima-adpcm ima.wav", 0, true},
                      DecoderRow{"mulaw.wav", "ffmpeg -v error -i tone.wav -c:a pcm_mulaw mulaw.wav", 0, false},
                      DecoderRow{"eight.wav", "sox tone.wav -b 8 eight.wav", 0, false}),
    [](const ::testing::TestParamInfo<DecoderRow>& info) {
      // gtest names may not contain '.', so for example "tone.ogg" becomes "tone_ogg".
      const std::string file = info.param.file;
      return file.substr(0, file.find('.')) + "_" + file.substr(file.find('.') + 1);
    });

// In this sox remix, left is input channel 1 plus 0.7071 of channels 3 and 5, and right is channel
// 2 plus 0.7071 of channels 3 and 6. Channel 4 is dropped.
constexpr char kSixChannelFold[] = " remix -m 1,3v0.7071,5v0.7071 2,3v0.7071,6v0.7071";

// form is the sox output options for the encoding and header. remix is appended to the reference
// decode, so the six-channel rows are folded the same way the game should fold them.
struct WidePcmRow {
  const char* name;
  int channels;
  const char* form;
  const char* remix;
};

// Rows print as their channel count and sox options.
void PrintTo(const WidePcmRow& row, std::ostream* os) { *os << row.channels << " " << row.form; }

class WidePcmTest : public ::testing::TestWithParam<WidePcmRow> {};

// PCM the mixer does not take as it is, in the plain and the extensible
// header: 24 and 32 bits, float, and six channels folded to stereo (front
// pair at full level, centre and rear at -3 dB, the low-frequency channel
// left out). Heard from its virtual start as sox decodes and remixes it.
TEST_P(WidePcmTest, WidePcmAndManyChannelsPlayAsSoxDecodesThem) {
  const WidePcmRow& c = GetParam();
  // Each channel gets its own frequency, so a swapped or missing channel changes the result.
  const char* tones[] = {"square 441", "square 300", "square 200", "square 150", "square 100", "square 600"};
  GameFolder game;
  std::string synth;
  // Only the first `channels` tones are used, as one synth argument per channel.
  for (int i = 0; i < c.channels; ++i) synth += std::string(" ") + tones[i];
  ASSERT_TRUE(sound_fixtures::Run("sox -D -n -r 44100 -c " + std::to_string(c.channels) + " " + c.form + " '" +
                                  game.PathOf("wide.wav") + "' synth 0.25" + synth + " vol 0.2"));
  WriteScript(game, "gettimer %1\ndwave 1,\"wide.wav\"\nprint 90,400");
  const auto played = Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const std::string path = game.PathOf("wide.wav");
  const std::vector<int16_t> expected =
      sound_fixtures::DecodedBy("sox -D '" + path + "' -t raw -e signed -b 16 -L '" + path + ".raw'" + c.remix, path + ".raw");
  // After decoding, mono stays one sample per frame and anything else is two.
  const size_t sides = c.channels == 1 ? 1 : 2;
  // The reference must be a whole quarter second of one or two sides.
  ASSERT_EQ(expected.size(), kToneFrames * sides);
  const size_t first = FirstSound(played.left);
  ExpectFrameAtMs(first, played.result.Variable("%1"));
  ASSERT_GE(played.left.size(), first + kToneFrames);
  int worst = 0;
  for (size_t i = 0; i < kToneFrames; ++i) {
    // For mono, sides is 1 and both output sides are compared with the same sample. For stereo at
    // frame 3, left is compared with expected[6] and right with expected[7].
    worst = std::max(worst, std::abs(played.left[first + i] - expected[i * sides]));
    worst = std::max(worst, std::abs(played.right[first + i] - expected[i * sides + sides - 1]));
  }
  // Two steps are allowed for the narrowing from 24 bits, 32 bits and float, and for the fold.
  EXPECT_LE(worst, 2);
  EXPECT_EQ(EndOfSound(played.left), first + kToneFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, WidePcmTest,
    ::testing::Values(WidePcmRow{"mono_24", 1, "-b 24 -t wavpcm", ""}, WidePcmRow{"stereo_32", 2, "-b 32 -t wavpcm", ""},
                      WidePcmRow{"mono_float", 1, "-e float -b 32", ""},
                      WidePcmRow{"six_16", 6, "-b 16 -t wavpcm", kSixChannelFold},
                      WidePcmRow{"six_24_extensible", 6, "-b 24", kSixChannelFold},
                      WidePcmRow{"six_float", 6, "-e float -b 32", kSixChannelFold}),
    [](const ::testing::TestParamInfo<WidePcmRow>& info) { return info.param.name; });

TEST(SoundChannelsEndToEndTest, OtherRatesAreResampled) {
  GameFolder game;
  // 22050 Hz stereo and 88200 Hz mono are both off the output rate, one below and one above.
  MakeTone(game, "slow.wav", "-r 22050 -c 2 -b 16");
  MakeTone(game, "fast.wav", "-r 88200 -c 1 -b 16");
  // Channel 1 is reused for the second file once the first has ended.
  WriteScript(game, "dwave 1,\"slow.wav\"\nprint 90,700\ndwave 1,\"fast.wav\"\nprint 90,400");
  const auto played = Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const size_t first = FirstSound(played.left);
  size_t end = first;
  while (end < played.left.size() && played.left[end] != 0) ++end;
  // At either rate the play must last 11025 output frames, within two.
  EXPECT_NEAR(static_cast<double>(end - first), kToneFrames, 2);  // 0.25 s whatever the rate
  size_t second = end;
  while (second < played.left.size() && played.left[second] == 0) ++second;
  EXPECT_NEAR(static_cast<double>(EndOfSound(played.left) - second), kToneFrames, 2);
}

TEST(SoundChannelsEndToEndTest, ShortAndDamagedFilesGiveSilenceNotNoise) {
  GameFolder game;
  // 8-bit data whose header declares twice what the file holds: the tail is
  // silence (0x80), not full negative offset.
  MakeTone(game, "eight.wav", "-r 44100 -c 1 -b 8");
  std::string eight = game.Read("eight.wav");
  const size_t data = eight.find("data");
  // The tag "data", its 4-byte size and one byte per 8-bit sample: 11025 bytes of samples, with no
  // pad byte.
  eight.resize(data + 8 + kToneFrames);  // without the pad byte
  const uint32_t declared = 2 * kToneFrames;
  // 22050 is written little-endian into the data size field, claiming twice the samples that
  // follow.
  for (int i = 0; i < 4; ++i) eight[data + 4 + i] = static_cast<char>(declared >> (8 * i));
  game.Write("eight.wav", eight);
  // The std::string length argument keeps the embedded zero bytes that a plain C string would cut
  // off.
  game.Write("garbage.wav", std::string("RIFF\x10\0\0\0WAVEfmt \x04\0\0\0abcd", 24));
  game.Write("huge.wav", std::string("fmt \x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0data\xFF\xFF\xFF\xFF", 32));
  // Starts with "OggS", Ogg's capture tag, but holds no valid stream.
  game.Write("fake.ogg", "OggS but not really");
  // Channels 1 to 3 get the damaged files; only channel 4 holds real audio.
  WriteScript(game, "dwave 1,\"garbage.wav\"\ndwave 2,\"huge.wav\"\ndwave 3,\"fake.ogg\"\ndwave 4,\"eight.wav\"\nprint 90,800");
  const auto played = Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  // No error box is shown for any damaged file.
  EXPECT_TRUE(played.result.boxes.empty());
  const size_t first = FirstSound(played.left);
  // The truncated 8-bit file sounds for exactly its real 11025 frames; the missing tail adds only
  // zeros.
  EXPECT_EQ(EndOfSound(played.left) - first, kToneFrames);
  // Unsigned 8-bit silence is 0x80. A tail read as 0x00 would widen to (0 − 128) << 8 = −32768,
  // which this loop rejects.
  for (int16_t s : played.left) ASSERT_GT(s, -32768);
}

TEST(SoundChannelsEndToEndTest, ArchiveMembersPlayThroughBothBackEnds) {
  GameFolder game;
  MakeTone(game, "tone.wav");
  // The Ogg copy is made by sox from the same tone.
  ASSERT_TRUE(sound_fixtures::Run("cd '" + game.Path() + "' && sox tone.wav tone.ogg"));
  const std::string wave = game.Read("tone.wav");
  const std::string ogg = game.Read("tone.ogg");
  game.Write("arc.oma", BuildArchive({{"se\\packed.wav", 0, wave}, {"se\\packed.ogg", 0, ogg}}));
  // The define row enables the archive. The second name is in upper case, so a member must be
  // found whatever the case of its name.
  WriteScript(game, "dwave 1,\"se\\packed.wav\"\nprint 90,400\ndwave 2,\"SE\\PACKED.OGG\"\nprint 90,400", "oma\n");
  const auto played = Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  // The WAVE member plays bit for bit like the loose file.
  EXPECT_EQ(Segment(played.left, kToneFrames), Samples(game.PathOf("tone.wav")));
  // The Ogg member went to the Ogg player: its samples as sox decodes them.
  const std::vector<int16_t> decoded = Samples(game.PathOf("tone.ogg"));
  // The second play is found after the first one, the same way as in the first test.
  size_t second = FirstSound(played.left) + kToneFrames;
  while (second < played.left.size() && played.left[second] == 0) ++second;
  const size_t lead = FirstSound(decoded);
  ASSERT_GE(played.left.size(), second + decoded.size() - lead);
  // Every Ogg sample must equal sox's decode, after aligning both on their first sound.
  for (size_t i = lead; i < decoded.size(); ++i) ASSERT_EQ(played.left[second + i - lead], decoded[i]) << i;
}

TEST(SoundChannelsEndToEndTest, SoundPluginsExpandOtherFormats) {
  GameFolder game;
  MakeTone(game, "tone.wav");
  // tone.snd is the WAVE bytes behind a four-byte tag, so its audio is heard only after the
  // plug-in turns it back into a WAVE.
  game.Write("tone.snd", "SND!" + game.Read("tone.wav"));
  ASSERT_TRUE(InstallTestPlugin("sound_plugin", game.PathOf("sndpress.so")));
  // The script names the plug-in as a mixed-case .dll for the SND extension, while the installed
  // file is sndpress.so.
  WriteScript(game, "dwave 1,\"TONE.SND\"\nprint 90,400", "soundpressplgin \"SndPress.dll|SND\"\n");
  const auto played = Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  // The expanded sound must match the original tone exactly.
  EXPECT_EQ(Segment(played.left, kToneFrames), Samples(game.PathOf("tone.wav")));
}

TEST(SoundChannelsEndToEndTest, WithoutAnOutputEveryLoadFailsQuietly) {
  GameFolder game;
  MakeTone(game, "tone.wav");
  WriteScript(game, "dwave 1,\"tone.wav\"\nprint 90,400");
  // Without an audio device the load fails, yet the run still exits with 0 and shows no error box.
  const auto played = Play(game, 6000, {"--no-audio-device"});
  EXPECT_EQ(played.result.exitStatus, 0);
  EXPECT_TRUE(played.result.boxes.empty());
  // The --audio-out file still exists, but it is silent.
  EXPECT_EQ(EndOfSound(played.left), 0u);
}

TEST(SoundChannelsEndToEndTest, MissingFilesAreErrorsUnlessSilenced) {
  const std::string cannotOpen = "ファイルnone.wavを開けません。";
  game_script::ExpectErrors({
      {"dwave 1,\"none.wav\"", "ロードエラー", "ファイルnone.wavを開けません。", 4},
      {"dwaveload 1,\"none.wav\"", "ロードエラー", "ファイルnone.wavを開けません。", 4},
      {"dwave 1,\"none.xyz\"", "ロードエラー", "ファイルnone.xyzを開けません。", 4},
      {"voicevol 101", "ボリュームは０～１００です。", "エラー", 4},
      {"sevol -1", "ボリュームは０～１００です。", "エラー", 4},
      {"getvoicevol 3", "構文エラー", "getvoicevolの第一引数は数字変数です。", 4},
      {"getsevol $3", "構文エラー", "getsevolの第一引数は数字変数です。", 4},
  });
  // Under noloaderror or nodv, a dwave of a missing file, followed by dvnone, runs with no error
  // box.
  for (const char* define : {"noloaderror\n", "nodv\n"}) {
    const auto result = game_script::RunScript(Game("dwave 1,\"none.wav\"\ndvnone", "", define));
    EXPECT_EQ(result.exitStatus, 0) << define;
    EXPECT_TRUE(result.boxes.empty()) << define;
  }
  // nodv does not cover dwaveload.
  game_script::ExpectError(game_script::RunScript(Game("dwaveload 1,\"none.wav\"", "", "nodv\n")), "ロードエラー",
                           cannotOpen, 5);
}

TEST(SoundChannelsEndToEndTest, PluginRowsAreLimitedAndVolumesReadBack) {
  std::string rows;
  // Fifty-one rows with distinct plug-in names and extensions are enough to raise the too-many
  // error.
  for (int i = 0; i < 51; ++i) rows += "soundpressplgin \"p" + std::to_string(i) + ".dll|x" + std::to_string(i) + "\"\n";
  game_script::ExpectError(game_script::RunScript("*define\n" + rows + "game\n*start\nend\n"), "エラー",
                           "Sound press plug-in設定が多すぎます。", 52);
  test_support::HeadlessOptions options;
  const auto result = game_script::RunScript(
      Game("voicevol 30\nsevol 80\ngetvoicevol %1\ngetsevol %2\nvoltest\ndwavestop 250\nchvol 300,5"));
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%1"), "30");
  EXPECT_EQ(result.Variable("%2"), "80");
}

}  // namespace
