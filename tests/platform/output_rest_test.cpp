// The output device's rest: closed by the keeper after a second of silent
// periods while the mixer stays idle, opened again by the next sound, and
// left open whenever a sound came in between.
#include "platform/output_rest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using platform::audio::OutputRest;
using namespace std::chrono_literals;

std::atomic<bool> mixerIdle{true};
bool MixerIdle() { return mixerIdle; }

class FakeDevice : public OutputRest::Device {
 public:
  bool Open() override {
    std::lock_guard guard(lock);
    ++opens;
    return opens <= opensThatWork;
  }
  void Close() override {
    std::lock_guard guard(lock);
    ++closes;
    changed.notify_all();
  }
  // The closes counted once the keeper had time to act.
  int ClosesAfter(std::chrono::milliseconds wait, int expected) {
    std::unique_lock guard(lock);
    changed.wait_for(guard, wait, [&] { return closes >= expected; });
    return closes;
  }
  int Opens() {
    std::lock_guard guard(lock);
    return opens;
  }

  int opensThatWork = 1000;

 private:
  std::mutex lock;
  std::condition_variable changed;
  int opens = 0;
  int closes = 0;
};

class OutputRestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mixerIdle = true;
    ASSERT_TRUE(rest.Open());
  }
  void Silence(int periods) {
    for (int i = 0; i < periods; ++i) rest.AfterPeriod(false);
  }
  FakeDevice device;
  OutputRest rest{device, MixerIdle};
};

TEST_F(OutputRestTest, RestsAfterASecondOfSilenceAndTheNextSoundOpensIt) {
  Silence(OutputRest::kRestAfterPeriods - 1);
  EXPECT_EQ(device.ClosesAfter(100ms, 1), 0);
  Silence(1);
  EXPECT_EQ(device.ClosesAfter(2s, 1), 1);
  EXPECT_TRUE(rest.Resting());

  mixerIdle = false;
  rest.Wake();
  EXPECT_EQ(device.Opens(), 2);
  EXPECT_FALSE(rest.Resting());
  rest.Wake();  // a second sound finds it open
  EXPECT_EQ(device.Opens(), 2);

  // The count starts again after the reopening.
  mixerIdle = true;
  Silence(OutputRest::kRestAfterPeriods);
  EXPECT_EQ(device.ClosesAfter(2s, 2), 2);
}

TEST_F(OutputRestTest, ASoundInTheSilenceKeepsTheDeviceOpen) {
  Silence(OutputRest::kRestAfterPeriods - 1);
  rest.AfterPeriod(true);
  Silence(OutputRest::kRestAfterPeriods - 1);
  EXPECT_EQ(device.ClosesAfter(100ms, 1), 0);
  EXPECT_FALSE(rest.Resting());
}

TEST_F(OutputRestTest, ASoundStartedAfterTheAskKeepsTheDeviceOpen) {
  mixerIdle = false;  // listed between the callback's ask and the keeper's look
  Silence(OutputRest::kRestAfterPeriods);
  EXPECT_EQ(device.ClosesAfter(100ms, 1), 0);
  EXPECT_FALSE(rest.Resting());
}

TEST_F(OutputRestTest, ADeviceThatDoesNotOpenAgainStaysRestingUntilItDoes) {
  Silence(OutputRest::kRestAfterPeriods);
  ASSERT_EQ(device.ClosesAfter(2s, 1), 1);
  device.opensThatWork = 1;
  rest.Wake();
  EXPECT_TRUE(rest.Resting());
  device.opensThatWork = 1000;
  rest.Wake();
  EXPECT_FALSE(rest.Resting());
}

TEST_F(OutputRestTest, CloseShutsAnOpenDeviceOnceAndARestingOneNotAgain) {
  rest.Close();
  EXPECT_EQ(device.ClosesAfter(0ms, 1), 1);
  rest.Wake();  // closed: nothing opens
  EXPECT_EQ(device.Opens(), 1);

  ASSERT_TRUE(rest.Open());
  Silence(OutputRest::kRestAfterPeriods);
  ASSERT_EQ(device.ClosesAfter(2s, 2), 2);
  rest.Close();
  EXPECT_EQ(device.ClosesAfter(0ms, 3), 2);
}

}  // namespace
