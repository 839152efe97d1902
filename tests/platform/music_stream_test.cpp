// The decoded music stream looping by itself: each pass is the file played
// once, sample for sample, joined with no gap, and the decoder opens its
// input once for the whole run where it can go back to its first sample;
// a looped file that gives nothing ends, and EndLoop ends the music at the
// end of a pass. Fixtures are made by sox and FFmpeg's command line.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/music_playback.h"
#include "tests/media/sound_fixtures.h"
#include "tests/support/game_folder.h"

namespace {

namespace music = platform::music;

// A sweep: every stretch of it differs from every other, so a gap, a repeat
// or a shift at a join cannot match by chance.
const char* const kSweep = "sox -D -n -r 44100 -c 1 -b 16 sweep.wav synth 0.5 sine 300-3000 vol 0.5";

std::string MakeFile(const test_support::GameFolder& folder, const std::string& command, const std::string& file) {
  EXPECT_TRUE(sound_fixtures::Run("cd '" + folder.Path() + "' && " + kSweep + " && " + command)) << command;
  return test_support::ReadHostFile(folder.PathOf(file));
}

// The left channel, mixed a frame at a time straight from the playback
// (outside the mixer) until it ends or `frames` have come.
std::vector<int16_t> Pull(music::Playback& playback, size_t frames) {
  auto* source = dynamic_cast<platform::audio::MixSource*>(&playback);
  std::vector<int16_t> left;
  float acc[2];
  while (left.size() < frames) {
    acc[0] = acc[1] = 0;
    if (!source->MixInto(acc, 1)) break;
    left.push_back(static_cast<int16_t>(acc[0]));
  }
  return left;
}

struct Case {
  const char* name;
  const char* command;  // makes `file` from sweep.wav
  const char* file;
  // Makes whole.wav, `passes` copies of `file` end to end: played once it is
  // what the loop must give (its last frames aside, where the resampler
  // ends it). Null: the loop gives the once-played file again and again.
  const char* whole;
  int tolerance;
  int passes;
  bool opensEachPass;
};

// PCM, MP3 and FLAC go round from their decoded first pass when it is short
// and seek back exactly when it is long; Vorbis and Opus loop a kept copy of
// their first pass; a long Opus file opens its input again at each end,
// the resampler going on across the join (the once-played file's edges are
// smoothed differently). A file at another rate is resampled across the
// join as one long file would be, even when a pass lasts a few milliseconds.
const Case kCases[] = {
    {"wave", "cp sweep.wav music.wav", "music.wav", nullptr, 0, 4, false},
    {"flac", "sox sweep.wav music.flac", "music.flac", nullptr, 0, 4, false},
    {"mp3", "ffmpeg -v error -y -i sweep.wav -c:a libmp3lame -b:a 192k music.mp3", "music.mp3", nullptr, 0, 4, false},
    {"vorbis", "ffmpeg -v error -y -i sweep.wav -ac 2 -c:a libvorbis music.ogg", "music.ogg", nullptr, 0, 4, false},
    {"opus", "ffmpeg -v error -y -i sweep.wav -c:a libopus music.opus", "music.opus", nullptr, 0, 4, false},
    {"wave at 22050 Hz", "sox sweep.wav -r 22050 music.wav", "music.wav", "sox music.wav whole.wav repeat 3", 0, 4,
     false},
    {"100 samples at 22050 Hz", "sox sweep.wav -r 22050 short.wav && sox short.wav music.wav trim 0 100s", "music.wav",
     "sox music.wav whole.wav repeat 399", 0, 400, false},
    {"long wave", "sox sweep.wav music.wav repeat 2", "music.wav", nullptr, 0, 2, false},
    {"long opus", "sox sweep.wav -p repeat 21 | ffmpeg -v error -y -f sox -i - -c:a libopus music.opus", "music.opus",
     nullptr, 1200, 2, true},
};

// The playback's whole output when played once.
std::vector<int16_t> PlayedOnce(const std::string& bytes) {
  auto once = music::OpenStream(bytes, false);
  if (!once) return {};
  std::vector<int16_t> heard = Pull(*once, 60 * 44100);
  EXPECT_EQ(once->Poll(), music::Completion::kCompleted);
  return heard;
}

class LoopedStreamTest : public ::testing::TestWithParam<Case> {};

TEST_P(LoopedStreamTest, EachPassIsTheFilePlayedOnce) {
  const Case& c = GetParam();
  ASSERT_TRUE(platform::audio::OpenOutput());
  test_support::GameFolder folder;
  const std::string bytes = MakeFile(folder, c.command, c.file);
  ASSERT_FALSE(bytes.empty());
  const std::vector<int16_t> pass = PlayedOnce(bytes);
  ASSERT_GT(pass.size() * c.passes, 40000u);
  std::vector<int16_t> expected;
  size_t edge = 0;
  if (c.whole) {
    expected = PlayedOnce(MakeFile(folder, c.whole, "whole.wav"));
    edge = 32;
  } else {
    for (int n = 0; n < c.passes; ++n) expected.insert(expected.end(), pass.begin(), pass.end());
  }
  ASSERT_EQ(expected.size(), pass.size() * c.passes);

  const long opensBefore = music::DecoderOpensForTest();
  auto looped = music::OpenStream(bytes, true);
  ASSERT_TRUE(looped);
  const std::vector<int16_t> heard = Pull(*looped, expected.size());
  ASSERT_EQ(heard.size(), expected.size());
  EXPECT_EQ(looped->Poll(), music::Completion::kRunning);
  int worst = 0;
  size_t worstAt = 0;
  for (size_t i = 0; i + edge < heard.size(); ++i) {
    const int off = std::abs(heard[i] - expected[i]);
    if (off > worst) worst = off, worstAt = i;
  }
  EXPECT_LE(worst, c.tolerance) << "at frame " << worstAt << " of passes of " << pass.size();
  looped.reset();
  const long opens = music::DecoderOpensForTest() - opensBefore;
  if (c.opensEachPass) EXPECT_GE(opens, c.passes);
  else EXPECT_EQ(opens, 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, LoopedStreamTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                           return name;
                         });

// A WAVE whose data chunk is empty decodes to nothing: looped, it fails as
// it would once instead of going round for ever.
TEST(LoopedStream, AFileThatGivesNothingEnds) {
  ASSERT_TRUE(platform::audio::OpenOutput());
  test_support::GameFolder folder;
  const std::string bytes = MakeFile(folder, "sox -n -r 44100 -c 1 -b 16 empty.wav trim 0 0", "empty.wav");
  ASSERT_FALSE(bytes.empty());
  auto looped = music::OpenStream(bytes, true);
  if (!looped) return;  // refused at the open: as good
  EXPECT_TRUE(Pull(*looped, 44100).empty());
  EXPECT_EQ(looped->Poll(), music::Completion::kFailed);
}

// Ended in its second pass, looped music plays on to the end of a pass and
// completes there: the decoder runs up to a second (two passes) ahead.
TEST(LoopedStream, EndLoopEndsAtTheEndOfAPass) {
  ASSERT_TRUE(platform::audio::OpenOutput());
  test_support::GameFolder folder;
  const std::string bytes = MakeFile(folder, "cp sweep.wav music.wav", "music.wav");
  auto looped = music::OpenStream(bytes, true);
  ASSERT_TRUE(looped);
  std::vector<int16_t> heard = Pull(*looped, 30000);
  looped->EndLoop();
  const std::vector<int16_t> rest = Pull(*looped, 10 * 44100);
  heard.insert(heard.end(), rest.begin(), rest.end());
  EXPECT_EQ(looped->Poll(), music::Completion::kCompleted);
  EXPECT_EQ(heard.size() % 22050, 0u) << heard.size();
  EXPECT_LE(heard.size(), 5u * 22050);
}

// The CPU time this thread spends producing `seconds` of the file looped,
// in `frames` the frames it produced.
double LoopCpuSeconds(const std::string& bytes, double seconds, long* frames) {
  music::DecodeForTest(bytes, 0, "", false);  // the codec libraries load on the first call
  timespec start{}, end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  *frames = music::DecodeForTest(bytes, seconds, "", true);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  return static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

// A looped file of a few samples goes round from memory in every format,
// whether its decoder seeks back or not: ten seconds of it cost a small part
// of that in CPU time, where a seek at every pass kept a core busy (a single
// sample at 768 kHz, under a tenth of a frame a pass, took 1.6 s a second).
TEST(LoopedStream, AFewSamplesLoopFarFasterThanTheyPlay) {
  const char* const kTiny[][2] = {
      {"sox -r 768000 -n -r 768000 -c 1 -b 8 tiny.wav synth 1s sine 1000", "tiny.wav"},
      {"sox sweep.wav -r 22050 tiny.wav trim 0 3s", "tiny.wav"},
      {"sox sweep.wav -r 96000 tiny.flac trim 0 1s", "tiny.flac"},
      {"sox sweep.wav short.wav trim 0 3s && ffmpeg -v error -y -i short.wav -c:a libmp3lame tiny.mp3", "tiny.mp3"},
      {"sox sweep.wav short.wav trim 0 3s && ffmpeg -v error -y -i short.wav -ac 2 -c:a libvorbis tiny.ogg",
       "tiny.ogg"},
  };
  constexpr double kSeconds = 10;
  for (const auto& [command, file] : kTiny) {
    SCOPED_TRACE(command);
    test_support::GameFolder folder;
    const std::string bytes = MakeFile(folder, command, file);
    ASSERT_FALSE(bytes.empty());
    long frames = 0;
    const double cpu = LoopCpuSeconds(bytes, kSeconds, &frames);
    EXPECT_GE(frames, static_cast<long>(kSeconds * 44100));
    EXPECT_LT(cpu, kSeconds / 20);
  }
}

}  // namespace
