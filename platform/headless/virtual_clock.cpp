// The virtual clock and the workers registered on it. Only the window thread
// moves the clock; a worker that is busy holds it where it is, and a sleeping
// worker holds it at its wake time until it has run.
#include "platform/headless/virtual_clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/queue_internal.h"

namespace platform {

struct WorkerClock::Slot {
  enum class State { Busy, Idle, Sleeping } state = State::Busy;
  uint64_t wakeAtMicros = 0;
};

namespace headless {
namespace {

struct Clock {
  std::atomic<uint64_t> now{0};
  bool realtime = false;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<WorkerClock::Slot*> workers;
};

// Never freed: workers may still leave it while exit() runs.
Clock& C() {
  static Clock* clock = new Clock;
  return *clock;
}

bool AnyBusy(const Clock& c) {
  return std::any_of(c.workers.begin(), c.workers.end(),
                     [](const WorkerClock::Slot* w) { return w->state == WorkerClock::Slot::State::Busy; });
}

}  // namespace

void ResetVirtualClock(uint64_t startMicros, bool realtime) {
  auto& c = C();
  std::lock_guard guard(c.lock);
  c.now = startMicros;
  c.realtime = realtime;
}

uint64_t VirtualNow() { return C().now.load(std::memory_order_acquire); }

void AdvanceVirtualClock(uint64_t untilMicros, bool stopOnPost) {
  auto& c = C();
  std::unique_lock guard(c.lock);
  for (;;) {
    c.changed.wait(guard, [&] { return !AnyBusy(c) || (stopOnPost && core::HasUnseenPosts()); });
    if (stopOnPost && core::HasUnseenPosts()) return;
    uint64_t now = c.now.load();
    if (now >= untilMicros) return;
    uint64_t next = untilMicros;
    for (const auto* w : c.workers)
      if (w->state == WorkerClock::Slot::State::Sleeping) next = std::min(next, std::max(now, w->wakeAtMicros));
    c.now.store(next, std::memory_order_release);
    bool woke = false;
    for (auto* w : c.workers) {
      if (w->state == WorkerClock::Slot::State::Sleeping && w->wakeAtMicros <= next) {
        w->state = WorkerClock::Slot::State::Busy;
        woke = true;
      }
    }
    if (woke) c.changed.notify_all();
  }
}

void NudgeVirtualClock(uint64_t micros) {
  // The step waits for busy workers like any other: how many polls a worker's
  // pass took in real time must not show in the clock.
  AdvanceVirtualClock(VirtualNow() + micros, false);
}

void WakeVirtualClock() {
  auto& c = C();
  { std::lock_guard guard(c.lock); }
  c.changed.notify_all();
}

}  // namespace headless

namespace backend {

using Slot = WorkerClock::Slot;

Slot* RegisterWorker() {
  auto& c = headless::C();
  auto* slot = new Slot;
  std::lock_guard guard(c.lock);
  c.workers.push_back(slot);
  return slot;
}

void UnregisterWorker(Slot* slot) {
  auto& c = headless::C();
  {
    std::lock_guard guard(c.lock);
    c.workers.erase(std::remove(c.workers.begin(), c.workers.end(), slot), c.workers.end());
  }
  delete slot;
  c.changed.notify_all();
}

void SetWorkerBusy(Slot* slot, bool busy) {
  auto& c = headless::C();
  {
    std::lock_guard guard(c.lock);
    slot->state = busy ? Slot::State::Busy : Slot::State::Idle;
  }
  c.changed.notify_all();
}

void WorkerSleep(Slot* slot, uint64_t micros) {
  auto& c = headless::C();
  std::unique_lock guard(c.lock);
  if (c.realtime) {
    guard.unlock();
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
    return;
  }
  slot->state = Slot::State::Sleeping;
  slot->wakeAtMicros = c.now.load() + micros;
  c.changed.notify_all();
  c.changed.wait(guard, [&] { return slot->state == Slot::State::Busy; });
}

}  // namespace backend
}  // namespace platform
