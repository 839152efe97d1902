// Worker threads on the headless virtual clock: what a busy worker posts
// arrives at the virtual moment it started, a sleeping worker wakes at its
// exact virtual time, and the clock reads are safe from other threads.
#include "platform/worker_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/headless/headless_config.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

using namespace platform;

LResult Quiet(WindowHandle, uint32_t, WParam, LParam) { return 0; }

class WorkerClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Configure(headless::Config{});
    WindowSpec spec;
    spec.procedure = Quiet;
    window = CreateWindow(spec);
  }
  void TearDown() override { DestroyWindow(window); }
  WindowHandle window = nullptr;
};

TEST_F(WorkerClockTest, ABusyWorkersPostArrivesAtItsVirtualTime) {
  uint32_t started = TimeGetTime();
  std::thread worker([clock = MakeWorkerClock(), this]() mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // real work, no virtual time
    PostMessage(window, WM_USER + 5, clock->Now(), 0);
    clock.reset();
  });
  Message m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));  // would jump a long wait ahead if nothing held the clock
  worker.join();
  EXPECT_EQ(m.id, WM_USER + 5);
  EXPECT_LT(m.time - started, 5u);
  EXPECT_LT(TimeGetTime() - started, 5u);
}

TEST_F(WorkerClockTest, ASleepingWorkerWakesAtItsExactTime) {
  uint32_t started = TimeGetTime();
  std::thread worker([clock = MakeWorkerClock(), this]() mutable {
    for (int pass = 1; pass <= 3; ++pass) {
      clock->SleepFor(40);
      PostMessage(window, WM_USER + pass, clock->Now(), 0);
    }
    clock.reset();
  });
  std::vector<uint32_t> offsets;
  Message m;
  while (offsets.size() < 3 && GetMessage(&m, nullptr, 0, 0)) offsets.push_back(static_cast<uint32_t>(m.wParam) - started);
  worker.join();
  ASSERT_EQ(offsets.size(), 3u);
  // Each wake is 40 ms after the previous one, give or take the window
  // thread's own polls before the first sleep began.
  EXPECT_NEAR(offsets[0], 40, 1);
  EXPECT_EQ(offsets[1] - offsets[0], 40u);
  EXPECT_EQ(offsets[2] - offsets[1], 40u);
}

TEST_F(WorkerClockTest, AnIdleWorkerLetsTimePass) {
  auto clock = MakeWorkerClock();
  clock->Idle();
  uint32_t before = TimeGetTime();
  Sleep(500);
  EXPECT_GE(TimeGetTime() - before, 500u);
  clock->Busy();
}

}  // namespace
