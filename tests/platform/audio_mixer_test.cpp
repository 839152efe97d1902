// The mixer against its law: gains of millibel values within 1 LSB, 8-bit
// and mono widening, resampling lengths at the rate limits, saturation, the
// end flags of one-shot and stopped buffers, and loops from a start frame.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio.h"

namespace {

namespace audio = platform::audio;

struct MixerTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(audio::OpenOutput()); }
  void TearDown() override {
    for (audio::Buffer* b : made) audio::ReleaseBuffer(b);
  }
  audio::Buffer* Make(audio::PcmFormat format, const std::vector<int16_t>& samples) {
    audio::Buffer* b = audio::CreateBuffer(format, static_cast<uint32_t>(samples.size() * 2));
    if (b) {
      audio::WriteBuffer(b, 0, samples.data(), static_cast<uint32_t>(samples.size() * 2));
      made.push_back(b);
    }
    return b;
  }
  // `frames` output frames, left and right interleaved.
  static std::vector<int16_t> Mix(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    audio::MixOutput(out.data(), frames);
    return out;
  }
  std::vector<audio::Buffer*> made;
};

TEST_F(MixerTest, GainsFollowTheMillibelLaw) {
  for (int32_t mB : {0, -1, -1250, -2475, -6000, -9999}) {
    SCOPED_TRACE(mB);
    audio::Buffer* b = Make({1, 16, 44100}, std::vector<int16_t>(64, 30000));
    ASSERT_TRUE(audio::SetVolume(b, mB));
    audio::Play(b, false);
    const auto out = Mix(64);
    const long expected = std::lround(30000 * std::pow(10.0, mB / 2000.0));
    for (int16_t s : out) ASSERT_LE(std::abs(s - expected), 1);
  }
  audio::Buffer* b = Make({1, 16, 44100}, std::vector<int16_t>(64, 30000));
  EXPECT_TRUE(audio::SetVolume(b, -10000));
  EXPECT_FALSE(audio::SetVolume(b, -10001));
  EXPECT_FALSE(audio::SetVolume(b, 1));
  audio::Play(b, false);
  for (int16_t s : Mix(64)) ASSERT_EQ(s, 0);
}

TEST_F(MixerTest, EightBitAndMonoWidenAndSumsSaturate) {
  audio::Buffer* eight = audio::CreateBuffer({1, 8, 44100}, 4);
  made.push_back(eight);
  const uint8_t bytes[4] = {0x80, 0xFF, 0x00, 0x81};
  audio::WriteBuffer(eight, 0, bytes, 4);
  audio::Play(eight, false);
  EXPECT_EQ(Mix(4), (std::vector<int16_t>{0, 0, 127 * 256, 127 * 256, -32768, -32768, 256, 256}));
  audio::Buffer* a = Make({2, 16, 44100}, {30000, -30000, 100, -100});
  audio::Buffer* b = Make({2, 16, 44100}, {30000, -30000, 100, -100});
  audio::Play(a, false);
  audio::Play(b, false);
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{32767, -32768, 200, -200}));
}

TEST_F(MixerTest, OtherRatesLastTheirTimeAtTheLimits) {
  struct Case {
    uint32_t rate;
    size_t frames;
  };
  for (const Case c : {Case{100, 10}, Case{22050, 1000}, Case{48000, 4800}, Case{200000, 20000}}) {
    SCOPED_TRACE(c.rate);
    audio::Buffer* b = Make({1, 16, c.rate}, std::vector<int16_t>(c.frames, 1000));
    ASSERT_NE(b, nullptr);
    audio::Play(b, false);
    const double seconds = static_cast<double>(c.frames) / c.rate;
    const auto out = Mix(static_cast<size_t>(seconds * 44100) + 10);
    size_t sounding = 0;
    for (size_t i = 0; i < out.size(); i += 2) sounding += out[i] == 1000;
    EXPECT_NEAR(static_cast<double>(sounding), seconds * 44100, 1.0);
    EXPECT_FALSE(audio::IsPlaying(b));
  }
  EXPECT_EQ(audio::CreateBuffer({1, 16, 99}, 100), nullptr);
  EXPECT_EQ(audio::CreateBuffer({1, 16, 200001}, 100), nullptr);
  EXPECT_EQ(audio::CreateBuffer({3, 16, 44100}, 120), nullptr);
  EXPECT_EQ(audio::CreateBuffer({1, 24, 44100}, 120), nullptr);
  EXPECT_EQ(audio::CreateBuffer({1, 16, 44100}, 0), nullptr);
}

TEST_F(MixerTest, EndFlagsAndRewindAndLoops) {
  audio::EndFlag ended;
  audio::Buffer* b = Make({1, 16, 44100}, {1, 2, 3});
  audio::SetEndNotification(b, &ended);
  audio::Play(b, false);
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{1, 1, 2, 2}));
  EXPECT_FALSE(ended.Poll());
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{3, 3, 0, 0}));
  EXPECT_TRUE(ended.Poll());
  EXPECT_FALSE(ended.Poll());
  // A finished one-shot play rewound to its start.
  audio::Play(b, true);
  EXPECT_EQ(Mix(4), (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 1, 1}));
  audio::Stop(b);
  EXPECT_TRUE(ended.Poll());
  // Stop keeps the place; a loop start makes later passes begin there.
  audio::SetLoopStart(b, 1);
  audio::Play(b, true);
  EXPECT_EQ(Mix(4), (std::vector<int16_t>{2, 2, 3, 3, 2, 2, 3, 3}));
}

}  // namespace
