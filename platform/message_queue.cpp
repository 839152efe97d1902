// The window thread's message queue: posted messages first, then input, then
// WM_PAINT while a window has an update region, then due timers. Posting is
// thread-safe; everything else runs on the window thread.
#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/queue_internal.h"
#include "platform/window.h"

namespace platform {
namespace {

// With no timer to wait for, WaitMessage still looks round this often.
constexpr uint64_t kTimerlessWaitMicros = 1000000;

struct TimerEntry {
  WindowHandle window;
  uintptr_t id;
  uint32_t periodMs;
  uint64_t dueMicros;
};

struct RestRule {
  WindowHandle window;
  uintptr_t id;
  bool (*mayRest)();
};

struct QueueState {
  std::mutex lock;
  std::deque<Message> posted;
  std::deque<Message> input;
  std::vector<TimerEntry> timers;
  std::vector<RestRule> restRules;
  bool quitPosted = false;
  int quitCode = 0;
  // Counts posts; `seenPosts` is the count at the last look at the queue, so
  // a wait knows whether something came in since (even when a filter left it).
  uint64_t postCount = 0;
  uint64_t seenPosts = 0;
};

// Allocated once and never freed: threads that outlive main (a launched
// program's watcher, the sound thread until it is joined) may still post
// while exit() runs the destructors of statics.
QueueState& Queue() {
  static QueueState* state = new QueueState;
  return *state;
}

bool Matches(const Message& m, WindowHandle window, uint32_t lo, uint32_t hi) {
  if (window && m.window != window) return false;
  if (lo == 0 && hi == 0) return true;
  return m.id >= lo && m.id <= hi;
}

bool InRange(uint32_t id, uint32_t lo, uint32_t hi) { return (lo == 0 && hi == 0) || (id >= lo && id <= hi); }

// Takes the first matching message of a queue.
bool TakeFrom(std::deque<Message>& queue, Message* out, WindowHandle window, uint32_t lo, uint32_t hi, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!Matches(*it, window, lo, hi)) continue;
    *out = *it;
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

bool Resting(const std::vector<RestRule>& rules, const TimerEntry& t) {
  for (const auto& r : rules)
    if (r.window == t.window && r.id == t.id) return r.mayRest();
  return false;
}

}  // namespace

namespace core {

uint32_t NowMs() { return static_cast<uint32_t>(backend::NowMicros() / 1000); }

void EnqueueInput(const Message& message) {
  auto& q = Queue();
  std::lock_guard guard(q.lock);
  // A move joins one at the queue's tail for the same window, as the desktop
  // merges them, so a stream of moves never starves timers or waits.
  if (message.id == WM_MOUSEMOVE && !q.input.empty() && q.input.back().id == WM_MOUSEMOVE &&
      q.input.back().window == message.window) {
    q.input.back() = message;
    return;
  }
  q.input.push_back(message);
}

bool HasUnseenPosts() {
  auto& q = Queue();
  std::lock_guard guard(q.lock);
  return q.postCount != q.seenPosts;
}

bool HasPendingMessages() {
  auto& q = Queue();
  std::lock_guard guard(q.lock);
  return !q.posted.empty() || !q.input.empty() || q.quitPosted;
}

// Microseconds until the next timer falls due (0 when one is due), or
// `fallback` when there is no timer; a resting timer counts as none. The
// rules run without the queue's lock: they read the engine's own state,
// whose locks workers may hold while they post.
uint64_t MicrosUntilNextTimer(uint64_t fallback) {
  auto& q = Queue();
  const auto until = [&](const std::vector<TimerEntry>& timers, const std::vector<RestRule>& rules) {
    const uint64_t now = backend::NowMicros();
    uint64_t best = fallback;
    for (const auto& t : timers)
      if (!Resting(rules, t)) best = std::min(best, t.dueMicros > now ? t.dueMicros - now : 0);
    return best;
  };
  std::vector<TimerEntry> timers;
  std::vector<RestRule> rules;
  {
    std::lock_guard guard(q.lock);
    if (q.restRules.empty() || !backend::IdleMayRest()) return until(q.timers, {});
    timers = q.timers;
    rules = q.restRules;
  }
  return until(timers, rules);
}

void EndOnSignal() {
  static bool ending = false;
  if (ending || EndSignalReceived() == 0) return;
  ending = true;
  if (Window* main = FirstWindow()) DestroyWindow(main);
  ExitProcess(0);
}

void ForgetWindowMessages(WindowHandle window) {
  auto& q = Queue();
  std::lock_guard guard(q.lock);
  auto drop = [window](const Message& m) { return m.window == window; };
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), drop), q.posted.end());
  q.input.erase(std::remove_if(q.input.begin(), q.input.end(), drop), q.input.end());
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                [window](const TimerEntry& t) { return t.window == window; }),
                 q.timers.end());
  q.restRules.erase(std::remove_if(q.restRules.begin(), q.restRules.end(),
                                   [window](const RestRule& r) { return r.window == window; }),
                    q.restRules.end());
}

}  // namespace core

void EndOnSignal() {
  OMBREL_ASSERT_WINDOW_THREAD();
  core::EndOnSignal();
}

bool PeekMessage(Message* out, WindowHandle window, uint32_t lo, uint32_t hi, unsigned flags) {
  OMBREL_ASSERT_WINDOW_THREAD();
  backend::NotePoll();
  backend::DrainNativeEvents();
  core::EndOnSignal();
  core::RunMenuPauseIfOpen();
  const bool remove = (flags & PM_REMOVE) != 0;
  auto& q = Queue();
  {
    std::lock_guard guard(q.lock);
    q.seenPosts = q.postCount;
    if (TakeFrom(q.posted, out, window, lo, hi, remove)) return true;
    if (q.quitPosted && window == nullptr && InRange(WM_QUIT, lo, hi)) {
      *out = Message{nullptr, WM_QUIT, static_cast<WParam>(q.quitCode), 0, core::NowMs()};
      if (remove) q.quitPosted = false;
      return true;
    }
    if (TakeFrom(q.input, out, window, lo, hi, remove)) return true;
  }
  if (InRange(WM_PAINT, lo, hi)) {
    if (Window* w = core::WindowNeedingPaint(window)) {
      *out = Message{w, WM_PAINT, 0, 0, core::NowMs()};
      return true;  // stays pending until the update region is validated
    }
  }
  if (InRange(WM_TIMER, lo, hi)) {
    std::lock_guard guard(q.lock);
    uint64_t now = backend::NowMicros();
    for (auto& t : q.timers) {
      if ((window && t.window != window) || t.dueMicros > now) continue;
      *out = Message{t.window, WM_TIMER, t.id, 0, core::NowMs()};
      // No backlog: the next tick is one period after this one was taken.
      if (remove) t.dueMicros = now + static_cast<uint64_t>(t.periodMs) * 1000;
      return true;
    }
  }
  return false;
}

void WaitMessage() {
  for (;;) {
    backend::DrainNativeEvents();
    if (core::HasPendingMessages() || core::WindowNeedingPaint(nullptr)) return;
    // An end signal breaks the backend's wait; the caller's next peek ends the engine.
    if (EndSignalReceived() != 0) return;
    uint64_t wait = core::MicrosUntilNextTimer(kTimerlessWaitMicros);
    if (wait == 0) return;
    backend::WaitForNativeEvents(wait);
  }
}

void WaitMessageTimeout(uint32_t milliseconds) {
  backend::DrainNativeEvents();
  if (core::HasPendingMessages() || core::WindowNeedingPaint(nullptr)) return;
  const uint64_t limit = uint64_t{milliseconds} * 1000;
  const uint64_t wait = core::MicrosUntilNextTimer(limit);
  if (wait == 0) return;
  backend::WaitForNativeEvents(std::min(wait, limit));
}

bool GetMessage(Message* out, WindowHandle window, uint32_t lo, uint32_t hi) {
  while (!PeekMessage(out, window, lo, hi, PM_REMOVE)) WaitMessage();
  return out->id != WM_QUIT;
}

bool PostMessage(WindowHandle window, uint32_t id, WParam wParam, LParam lParam) {
  auto& q = Queue();
  {
    std::lock_guard guard(q.lock);
    q.posted.push_back(Message{window, id, wParam, lParam, core::NowMs()});
    ++q.postCount;
  }
  backend::Wake();
  return true;
}

void PostQuitMessage(int exitCode) {
  auto& q = Queue();
  {
    std::lock_guard guard(q.lock);
    q.quitPosted = true;
    q.quitCode = exitCode;
    ++q.postCount;
  }
  backend::Wake();
}

LResult SendMessage(WindowHandle window, uint32_t id, WParam wParam, LParam lParam) {
  OMBREL_ASSERT_WINDOW_THREAD();
  if (!IsWindow(window) || !window->procedure) return 0;
  return window->procedure(window, id, wParam, lParam);
}

LResult DispatchMessage(const Message& message) {
  OMBREL_ASSERT_WINDOW_THREAD();
  if (!message.window || !IsWindow(message.window) || !message.window->procedure) return 0;
  return message.window->procedure(message.window, message.id, message.wParam, message.lParam);
}

bool TranslateMessage(const Message& message) {
  if (message.id != WM_KEYDOWN && message.id != WM_SYSKEYDOWN) return false;
  if (message.character == 0) return false;
  uint32_t charId = message.id == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // A double-byte character arrives as its lead byte and then its trail byte.
  if (message.character > 0xFF) {
    PostMessage(message.window, charId, (message.character >> 8) & 0xFF, message.lParam);
    PostMessage(message.window, charId, message.character & 0xFF, message.lParam);
  } else {
    PostMessage(message.window, charId, message.character, message.lParam);
  }
  return true;
}

bool TranslateAccelerator(WindowHandle window, const AcceleratorTable& table, const Message& message) {
  if (message.id != WM_KEYDOWN && message.id != WM_SYSKEYDOWN) return false;
  for (const auto& entry : table) {
    if (entry.virtualKey != message.wParam || entry.modifiers != message.modifiers) continue;
    SendMessage(window, WM_COMMAND, MakeWParam(entry.command, 1), 0);
    return true;
  }
  return false;
}

void SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMs) {
  auto& q = Queue();
  std::lock_guard guard(q.lock);
  uint64_t due = backend::NowMicros() + static_cast<uint64_t>(periodMs) * 1000;
  for (auto& t : q.timers) {
    if (t.window == window && t.id == id) {
      t.periodMs = periodMs;
      t.dueMicros = due;
      return;
    }
  }
  q.timers.push_back(TimerEntry{window, id, periodMs, due});
}

void KillTimer(WindowHandle window, uintptr_t id) {
  auto& q = Queue();
  std::lock_guard guard(q.lock);
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                [&](const TimerEntry& t) { return t.window == window && t.id == id; }),
                 q.timers.end());
}

void SetTimerRest(WindowHandle window, uintptr_t id, bool (*mayRest)()) {
  auto& q = Queue();
  std::lock_guard guard(q.lock);
  q.restRules.erase(std::remove_if(q.restRules.begin(), q.restRules.end(),
                                   [&](const RestRule& r) { return r.window == window && r.id == id; }),
                    q.restRules.end());
  if (mayRest) q.restRules.push_back(RestRule{window, id, mayRest});
}

}  // namespace platform
