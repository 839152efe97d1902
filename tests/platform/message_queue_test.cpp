// The queue's order, filters and coalescing, thread-safe posting, timers on
// the virtual clock, and the accelerator and character translation rules.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

using namespace platform;

// The time field is left at 0. SetUp and TearDown empty this record so that each test starts from
// nothing.
std::vector<Message> received;

// BeginPaint and EndPaint validate the update region. Without them the region would stay, and
// WM_PAINT would keep coming.
LResult Recorder(WindowHandle window, uint32_t id, WParam w, LParam l) {
  received.push_back(Message{window, id, w, l, 0});
  if (id == WM_PAINT) {
    PaintInfo p = BeginPaint(window);
    EndPaint(window, p);
  }
  return 0;
}

class QueueTest : public ::testing::Test {
 protected:
  // Creating and showing the window leaves messages pending. They are drained and forgotten here
  // so the tests count only their own.
  void SetUp() override {
    WindowSpec spec;
    spec.procedure = Recorder;
    spec.clientWidth = 64;
    spec.clientHeight = 48;
    window = CreateWindow(spec);
    ShowWindow(window, SW_SHOWNORMAL);
    Drain();
    received.clear();
  }
  void TearDown() override {
    DestroyWindow(window);
    received.clear();
  }
  // Takes every pending message the way the engine's pumps do.
  std::vector<uint32_t> Drain() {
    std::vector<uint32_t> ids;
    Message m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      ids.push_back(m.id);
      TranslateMessage(m);
      DispatchMessage(m);
    }
    return ids;
  }
  WindowHandle window = nullptr;
};

TEST_F(QueueTest, PostedBeforeInputBeforePaintBeforeTimer) {
  // Sleep(31) makes the 30 ms timer due before anything else is queued. It still comes out last,
  // after the posts, the input and the paint.
  SetTimer(window, 1, 30);
  Sleep(31);
  InvalidateRect(window, nullptr, false);
  core::OnMouseButton(window, VK_LBUTTON, true, 3, 4);
  PostMessage(window, WM_USER + 1, 0, 0);
  PostMessage(window, WM_USER + 2, 0, 0);
  EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}));
  KillTimer(window, 1);
}

TEST_F(QueueTest, FilterTakesOnlyTheRangeAndNoRemoveKeepsTheMessage) {
  core::OnMouseButton(window, VK_LBUTTON, true, 1, 1);
  core::OnMouseButton(window, VK_LBUTTON, false, 1, 1);
  PostMessage(window, WM_COMMAND, 40006, 0);
  Message m;
  // The filter skips the earlier button-down. PM_NOREMOVE leaves the button-up queued, so the
  // PM_REMOVE peek after it finds it again, and the third peek finds nothing.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE));
  EXPECT_EQ(m.id, WM_LBUTTONUP);
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
  EXPECT_EQ(m.lParam, MakeLParam(1, 1));
  // The command comes out ahead of the button-down because posted messages go before input.
  EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_COMMAND, WM_LBUTTONDOWN}));
}

TEST_F(QueueTest, PaintIsOneMessageWhileTheRegionExists) {
  Rect a{0, 0, 4, 4}, b{10, 10, 20, 20};
  InvalidateRect(window, &a, false);
  InvalidateRect(window, &b, false);
  Rect update;
  ASSERT_TRUE(GetUpdateRect(window, &update));
  // The two rectangles merge into their bounding box.
  EXPECT_EQ(update, (Rect{0, 0, 20, 20}));
  EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_PAINT}));
  EXPECT_EQ(Drain(), std::vector<uint32_t>{});
}

TEST_F(QueueTest, MovesMergeAtTheTailOnly) {
  // The 1000 moves merge into a single move at (999,1). The button-down ends that run, so the two
  // later moves merge separately into (7,7).
  for (int i = 0; i < 1000; ++i) core::OnMouseMove(window, i, 1);
  core::OnMouseButton(window, VK_LBUTTON, true, 5, 5);
  core::OnMouseMove(window, 6, 6);
  core::OnMouseMove(window, 7, 7);
  SetTimer(window, 4, 1);
  Sleep(1);
  EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_TIMER}));
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].lParam, MakeLParam(999, 1));
  EXPECT_EQ(received[2].lParam, MakeLParam(7, 7));
  KillTimer(window, 4);
  // Releases the button that was left down.
  core::OnMouseButton(window, VK_LBUTTON, false, 5, 5);
  Drain();
}

TEST_F(QueueTest, TimerNeverBuildsABacklog) {
  SetTimer(window, 7, 30);
  // Although some 33 periods go by, only one WM_TIMER is queued.
  Sleep(1000);  // many periods pass while nobody pumps
  EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_TIMER}));
  EXPECT_EQ(Drain(), std::vector<uint32_t>{});
  // One more period gives exactly one more tick, carrying the timer id 7 in wParam.
  Sleep(30);
  auto ids = Drain();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(received.back().wParam, 7u);
  KillTimer(window, 7);
  Sleep(100);
  EXPECT_EQ(Drain(), std::vector<uint32_t>{});
}

// On the virtual clock a timer with a rest rule ticks on whatever the rule
// says: its ticks are part of the run.
TEST_F(QueueTest, OnTheVirtualClockARestingTimerStillWakesTheWait) {
  SetTimer(window, 7, 30);
  // The rule answers true on every call, yet the 1000 ms wait returns within one 30 ms period.
  SetTimerRest(window, 7, [] { return true; });
  const uint32_t start = TimeGetTime();
  WaitMessageTimeout(1000);
  EXPECT_LE(TimeGetTime() - start, 31u);
  EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_TIMER}));
  // The rule is cleared before the timer is killed.
  SetTimerRest(window, 7, nullptr);
  KillTimer(window, 7);
}

TEST_F(QueueTest, PostFromOtherThreadsKeepsEachThreadsOrder) {
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) PostMessage(window, WM_USER + 10, static_cast<WParam>(t), i);
    });
  for (auto& t : threads) t.join();
  Drain();
  // Each thread's last value starts at -1, so its first post must carry 0 and every later one one
  // more. Posts from different threads may interleave freely.
  std::vector<LParam> last(kThreads, -1);
  int count = 0;
  for (const auto& m : received) {
    if (m.id != WM_USER + 10) continue;
    EXPECT_EQ(m.lParam, last[m.wParam] + 1);
    last[m.wParam] = m.lParam;
    ++count;
  }
  EXPECT_EQ(count, kThreads * kEach);
}

TEST_F(QueueTest, AltEnterSendsTheCommandAndTheKeyIsStillDispatched) {
  AcceleratorTable table = {{VK_RETURN, ACCEL_ALT, 40029}};
  core::OnKey(window, VK_MENU, true, 0);
  core::OnKey(window, VK_RETURN, true, '\r');
  Message m;
  std::vector<uint32_t> dispatched;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    // The accelerator gets the first chance at each message, and TranslateMessage runs only when
    // the accelerator does not take it. DispatchMessage runs on every message in either case.
    if (!TranslateAccelerator(window, table, m)) TranslateMessage(m);
    DispatchMessage(m);
  }
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].id, WM_SYSKEYDOWN);
  EXPECT_EQ(received[0].wParam, VK_MENU);
  EXPECT_EQ(received[1].id, WM_COMMAND);  // sent while the key message was translated
  // The high word is 1 here, whereas menu picks post 0.
  EXPECT_EQ(received[1].wParam, MakeWParam(40029, 1));
  EXPECT_EQ(received[2].id, WM_SYSKEYDOWN);
  EXPECT_EQ(received[2].wParam, VK_RETURN);
  core::OnKey(window, VK_RETURN, false, 0);
  core::OnKey(window, VK_MENU, false, 0);
}

struct CharCase {
  std::vector<unsigned> held;
  unsigned key;
  uint32_t character;
};

TEST_F(QueueTest, TranslationPostsTheCharacterCodes) {
  // With Ctrl held, A gives 1 and Z gives 26. Without Shift, N gives lowercase n.
  const CharCase cases[] = {
      {{}, 'N', 'n'}, {{VK_SHIFT}, 'N', 'N'}, {{}, VK_RETURN, '\r'}, {{}, VK_SPACE, ' '},
      {{VK_CONTROL}, 'A', 1}, {{VK_CONTROL}, 'Z', 26}, {{}, VK_ESCAPE, 0x1B}, {{}, '7', '7'},
  };
  for (const auto& c : cases) {
    received.clear();
    bool shift = false, ctrl = false;
    for (unsigned k : c.held) {
      core::OnKey(window, k, true, 0);
      shift |= k == VK_SHIFT;
      ctrl |= k == VK_CONTROL;
    }
    // The character that goes with the key-down is worked out from the modifiers held, and
    // translation posts it as WM_CHAR. Each case expects exactly one.
    core::OnKey(window, c.key, true, core::CharacterForKey(c.key, shift, ctrl));
    core::OnKey(window, c.key, false, 0);
    // The modifiers are released so that the next case starts with none held.
    for (unsigned k : c.held) core::OnKey(window, k, false, 0);
    Drain();
    std::vector<uint32_t> chars;
    for (const auto& m : received)
      if (m.id == WM_CHAR) chars.push_back(static_cast<uint32_t>(m.wParam));
    EXPECT_EQ(chars, std::vector<uint32_t>{c.character}) << "key " << c.key;
  }
}

TEST_F(QueueTest, DisabledWindowGetsNoInputButKeepsTimersAndPosts) {
  // While the window is disabled, the click and the close request are dropped, but the post and
  // the timer still arrive.
  EnableWindow(window, false);
  core::OnMouseButton(window, VK_LBUTTON, true, 1, 1);
  core::OnCloseRequest(window);
  PostMessage(window, WM_USER, 0, 0);
  SetTimer(window, 1, 10);
  Sleep(10);
  EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_USER, WM_TIMER}));
  KillTimer(window, 1);
  EnableWindow(window, true);
  core::OnMouseButton(window, VK_LBUTTON, false, 1, 1);
  Drain();
}

TEST_F(QueueTest, KeyStateOnlyWhileInFrontAndClearedOnFocusLoss) {
  core::OnKey(window, VK_CONTROL, true, 0);
  // Reads 0x8000 while the key is down and the window is shown. Hiding the window reads 0. Losing
  // focus clears the state, so it still reads 0 after the window is shown again.
  EXPECT_EQ(GetAsyncKeyState(window, VK_CONTROL), static_cast<int16_t>(0x8000));
  ShowWindow(window, SW_HIDE);
  EXPECT_EQ(GetAsyncKeyState(window, VK_CONTROL), 0);
  ShowWindow(window, SW_SHOWNORMAL);
  core::OnFocusChange(window, false);
  EXPECT_EQ(GetAsyncKeyState(window, VK_CONTROL), 0);
  Drain();
}

TEST_F(QueueTest, ClockWrapsAndSleepAdvancesIt) {
  uint32_t before = TimeGetTime();
  Sleep(250);
  uint32_t after = TimeGetTime();
  // The unsigned difference holds even if the clock wraps. Sleep(250) must advance it by 250 to
  // 259 ms.
  EXPECT_GE(static_cast<uint32_t>(after - before), 250u);
  EXPECT_LT(static_cast<uint32_t>(after - before), 260u);
}

}  // namespace
