// The mixer against its law: gains of millibel values within 1 LSB, 8-bit
// and mono widening, resampling lengths at the rate limits, saturation, the
// end flags of one-shot and stopped buffers, loops from a start frame, and
// streamed buffers sounding frame for frame as the same sound in memory, and
// their feeder reading in bursts rather than a chunk at every period.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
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

// Frames from memory as a decoder gives them, in reads of uneven sizes;
// the data may end before the buffer's length.
class MemorySource : public audio::FrameSource {
 public:
  MemorySource(std::vector<int16_t> samples, uint16_t channels) : samples_(std::move(samples)), channels_(channels) {}
  size_t ReadFrames(int16_t* to, size_t frames) override {
    const size_t left = samples_.size() / channels_ - at_;
    const size_t n = std::min({frames, left, size_t{1000} + at_ % 3001});
    std::memcpy(to, samples_.data() + at_ * channels_, n * channels_ * 2);
    at_ += n;
    return n;
  }
  bool SeekFrame(uint64_t frame) override {
    if (frame > samples_.size() / channels_) return false;
    at_ = static_cast<size_t>(frame);
    return true;
  }

 private:
  std::vector<int16_t> samples_;
  uint16_t channels_;
  size_t at_ = 0;
};

// The same steps on a buffer in memory and on a streamed one: one-shot to
// the end, looped across the end, from a loop start and a place, a loop
// flag dropped while playing, a rewind after the end. Mixed in uneven
// pieces so that ends fall anywhere in the mixer's chunks.
TEST_F(MixerTest, AStreamedBufferSoundsAsTheSameBufferInMemory) {
  struct Case {
    uint16_t channels;
    uint32_t rate;
    uint32_t frames;
    uint32_t dataFrames;  // fewer than `frames`: a silent tail
  };
  const Case cases[] = {{1, 44100, 100000, 100000}, {2, 44100, 90001, 90001}, {1, 22050, 50000, 50000},
                        {2, 48000, 70000, 70000},   {1, 11025, 20000, 15000}, {2, 44100, 60000, 41000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.rate << " Hz " << c.frames);
    const audio::PcmFormat format{c.channels, 16, c.rate};
    std::vector<int16_t> samples(static_cast<size_t>(c.dataFrames) * c.channels);
    uint32_t noise = 12345;
    for (int16_t& s : samples) s = static_cast<int16_t>((noise = noise * 1103515245u + 12345u) >> 16);
    std::vector<int16_t> whole = samples;
    whole.resize(static_cast<size_t>(c.frames) * c.channels);
    const double length = static_cast<double>(c.frames) * 44100 / c.rate;
    auto run = [&](audio::Buffer* b) {
      std::vector<int16_t> heard;
      std::vector<int> flags;
      audio::EndFlag ended;
      audio::SetEndNotification(b, &ended);
      auto mix = [&](double outputFrames) {
        for (size_t left = static_cast<size_t>(outputFrames); left > 0;) {
          const size_t n = std::min<size_t>(left, 777);
          const auto out = Mix(n);
          heard.insert(heard.end(), out.begin(), out.end());
          left -= n;
        }
        flags.push_back(ended.Poll() * 2 + audio::IsPlaying(b));
      };
      audio::SetVolume(b, -600);
      audio::Play(b, false);
      mix(length + 1000);
      audio::Play(b, true);
      mix(length * 2.5);
      audio::Stop(b);
      audio::SetLoopStart(b, c.frames / 3);
      audio::SetPosition(b, c.frames / 2);
      audio::Play(b, true);
      mix(length * 1.7);
      audio::Play(b, false);
      mix(length);
      audio::SetPosition(b, c.frames);
      audio::Play(b, false);
      mix(100);
      audio::Play(b, false);
      mix(length / 4);
      audio::Stop(b);
      return std::make_pair(heard, flags);
    };
    const auto inMemory = run(Make(format, whole));
    audio::Buffer* streamed =
        audio::CreateStreamedBuffer(format, c.frames, std::make_unique<MemorySource>(samples, c.channels));
    ASSERT_NE(streamed, nullptr);
    made.push_back(streamed);
    const auto fromStream = run(streamed);
    EXPECT_EQ(fromStream.second, inMemory.second);
    ASSERT_EQ(fromStream.first.size(), inMemory.first.size());
    for (size_t i = 0; i < inMemory.first.size(); ++i)
      ASSERT_EQ(fromStream.first[i], inMemory.first[i]) << "output sample " << i;
  }
  EXPECT_EQ(audio::CreateStreamedBuffer({1, 8, 44100}, 100, std::make_unique<MemorySource>(std::vector<int16_t>(), 1)),
            nullptr);
}

// Silence of any length, counting the frames the feeder has read.
class CountingSource : public audio::FrameSource {
 public:
  explicit CountingSource(std::atomic<size_t>& read) : read_(read) {}
  size_t ReadFrames(int16_t* to, size_t frames) override {
    std::memset(to, 0, frames * 2 * sizeof(int16_t));
    read_ += frames;
    return frames;
  }
  bool SeekFrame(uint64_t) override { return true; }

 private:
  std::atomic<size_t>& read_;
};

// Waits up to two seconds for the feeder to have read `frames`.
bool ReadReaches(const std::atomic<size_t>& read, size_t frames) {
  for (int i = 0; i < 200 && read < frames; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return read == frames;
}

// The ring holds a second (44100 frames) and the feeder reads 4096 at a
// time: it fills the ring to within a chunk, then sleeps while the mixer
// takes less than half, and once half is free fills it up again at once.
TEST_F(MixerTest, AStreamsFeederSleepsUntilHalfItsRingIsFree) {
  std::atomic<size_t> read{0};
  audio::Buffer* b =
      audio::CreateStreamedBuffer({2, 16, 44100}, 441000, std::make_unique<CountingSource>(read));
  ASSERT_NE(b, nullptr);
  made.push_back(b);
  ASSERT_TRUE(ReadReaches(read, 10 * 4096));  // 3140 frames free: no room for a chunk
  audio::Play(b, true);
  Mix(15000);  // 18140 free
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(read, 10u * 4096) << "the feeder woke before half the ring was free";
  Mix(5000);  // 23140 free: five chunks go in, 2660 stay free
  EXPECT_TRUE(ReadReaches(read, 15 * 4096)) << read;
}

}  // namespace
