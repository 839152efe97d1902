// The shared modal loop: the answer is tested after every message, so a busy
// timer or a stream of posts cannot keep a box open; input to the disabled
// owner is dropped while timers and posts go on; the menu pause lets only
// timers and paints through.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/headless_config.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/menu_model.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/modal_loop.h"
#include "platform/window.h"
#include "tests/platform/scripted_window.h"

namespace {

using namespace platform;

constexpr uintptr_t kBusyTimer = 3;
constexpr int kRunawayTicks = 200000;

int ticks = 0;
int posts = 0;
std::vector<uint32_t> seen;

// A 1 ms timer whose handler takes its own period, and a post that posts again.
LResult BusyProc(WindowHandle window, uint32_t id, WParam w, LParam l) {
  seen.push_back(id);
  if (id == WM_TIMER && w == kBusyTimer) {
    Sleep(1);
    if (++ticks >= kRunawayTicks) KillTimer(window, kBusyTimer);  // the loop never ended on its own
  }
  if (id == WM_USER + 1 && ++posts < kRunawayTicks) PostMessage(window, WM_USER + 1, 0, 0);
  return DefWindowProc(window, id, w, l);
}

class ModalLoop : public ::testing::Test {
 protected:
  void Start(std::vector<headless::ScriptedEvent> events) {
    window = test_support::OpenScriptedWindow(std::move(events), BusyProc);
    ticks = posts = 0;
    seen.clear();
  }
  void TearDown() override { test_support::CloseScriptedWindow(window); }
  static headless::ScriptedEvent Answer(uint64_t atMs, int answer) {
    headless::ScriptedEvent e;
    e.atMs = atMs;
    e.kind = headless::ScriptedEvent::Kind::Answer;
    e.answer = answer;
    return e;
  }
  WindowHandle window = nullptr;
};

TEST_F(ModalLoop, BoxIsAnsweredWhileA1msTimerRuns) {
  Start({Answer(50, IDCANCEL)});
  SetTimer(window, kBusyTimer, 1);
  uint32_t opened = TimeGetTime();
  EXPECT_EQ(MessageBox(window, "text", "caption", MB_OKCANCEL), IDCANCEL);
  EXPECT_LT(ticks, kRunawayTicks);
  EXPECT_GT(ticks, 10) << "the timer went on while the box was open";
  EXPECT_LT(TimeGetTime() - opened, 100u);
  KillTimer(window, kBusyTimer);
}

TEST_F(ModalLoop, BoxIsAnsweredUnderAStreamOfPosts) {
  Start({Answer(20, IDYES)});
  PostMessage(window, WM_USER + 1, 0, 0);
  EXPECT_EQ(MessageBox(window, "text", "caption", MB_YESNO), IDYES);
  EXPECT_LT(posts, kRunawayTicks);
}

TEST_F(ModalLoop, OwnerInputIsDroppedButPostsAndTimersArrive) {
  Start({});
  SetTimer(window, 9, 10);
  PostMessage(window, WM_USER + 7, 0, 0);
  uint32_t start = TimeGetTime();
  RunModalLoop(window, [&] {
    if (TimeGetTime() - start == 0) core::OnMouseButton(window, VK_LBUTTON, true, 1, 1);  // dropped: disabled
    return TimeGetTime() - start >= 35;
  });
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_USER + 7), 1);
  EXPECT_GE(std::count(seen.begin(), seen.end(), WM_TIMER), 3);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_LBUTTONDOWN), 0);
  KillTimer(window, 9);
  core::OnMouseButton(window, VK_LBUTTON, false, 1, 1);
}

TEST_F(ModalLoop, AnOpenMenuLetsOnlyTimersAndPaintsThrough) {
  Start({});
  SetTimer(window, 9, 10);
  PostMessage(window, WM_USER + 7, 0, 0);
  core::NoteMenuOpen(true);
  uint32_t opened = TimeGetTime();
  // The next peek runs the pause; a timer handler closes the menu after 50 ms.
  static uint32_t closeAt;
  closeAt = opened + 50;
  SetTimer(window, 10, 5);
  Message m;
  std::vector<uint32_t> taken;
  auto closer = [](WindowHandle, uint32_t id, WParam w, LParam) -> LResult {
    seen.push_back(id);
    if (id == WM_TIMER && w == 10 && TimeGetTime() >= closeAt) core::NoteMenuOpen(false);
    return 0;
  };
  window->procedure = closer;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    taken.push_back(m.id);
    if (m.id == WM_USER + 7) break;
    DispatchMessage(m);
  }
  EXPECT_FALSE(IsMenuOpen());
  EXPECT_GE(TimeGetTime() - opened, 50u);
  EXPECT_GE(std::count(seen.begin(), seen.end(), WM_TIMER), 5) << "timers ran during the pause";
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.front(), WM_USER + 7) << "the post waited for the menu to close";
  KillTimer(window, 9);
  KillTimer(window, 10);
  window->procedure = BusyProc;
}

}  // namespace
