// The headless backend: no display. The window picture lives in memory, the
// clock is virtual (sleeping and polling move it; scripted input fires when it
// passes each event's time), message boxes are answered from the script and
// written to a transcript, and the picture is saved as a BMP at exit.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "platform/encoding.h"
#include "platform/headless/bmp_snapshot.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_config.h"
#include "platform/headless/headless_internal.h"
#include "platform/headless/virtual_clock.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/queue_internal.h"
#include "platform/transcript.h"

namespace platform {
namespace backend {

struct NativeMessageBox {
  unsigned type = 0;
  std::string caption;
  std::string text;
  int answer = IDOK;
  uint64_t answerAtMicros = 0;
};

}  // namespace backend

namespace headless {
namespace {

// One input action at a virtual time; a scripted click or key becomes a press
// and, kPressHoldMs later, a release.
struct Action {
  uint64_t atMicros;
  int order;
  ScriptedEvent event;
  bool release;
};

struct State {
  Config config;
  std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();
  std::vector<Action> actions;  // sorted; `next` is the first not yet fired
  size_t next = 0;
  std::vector<ScriptedEvent> answers;
  size_t nextAnswer = 0;
  int openBoxes = 0;
  std::vector<uint64_t> wakeTimes;  // answers of the boxes and dialogs open now
  FILE* transcript = nullptr;
  bool draining = false;
  std::mutex wakeLock;
  std::condition_variable wakeSignal;
  bool woken = false;
};

// Never freed: Wake may be called by a thread still running while exit()
// destroys statics.
State& S() {
  static State* state = new State;
  return *state;
}

uint64_t LimitMicros() {
  return S().config.maxMs.value_or(kDefaultMaxVirtualMs) * 1000 + S().config.clockStartMs * 1000ull;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

const char* ButtonsName(unsigned type) {
  switch (type & 0xF) {
    case MB_YESNO: return "yesno";
    case MB_OKCANCEL: return "okcancel";
    default: return "ok";
  }
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDYES: return "yes";
    case IDNO: return "no";
    case IDCANCEL: return "cancel";
    default: return "ok";
  }
}

bool BoxHasButton(unsigned type, int answer) {
  switch (type & 0xF) {
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    default: return answer == IDOK;
  }
}

// The first button, or the second of two where the box makes it the default.
int DefaultButton(unsigned type) {
  switch (type & 0xF) {
    case MB_YESNO: return (type & MB_DEFBUTTON2) ? IDNO : IDYES;
    case MB_OKCANCEL: return (type & MB_DEFBUTTON2) ? IDCANCEL : IDOK;
    default: return IDOK;
  }
}

void Fire(const Action& action) {
  Window* window = core::FirstWindow();
  const ScriptedEvent& e = action.event;
  if (FireServiceEvent(window, e, action.release)) return;
  int x = 0, y = 0;
  core::LastPointer(&x, &y);
  if (e.hasPosition) {
    x = e.x;
    y = e.y;
  }
  using Kind = ScriptedEvent::Kind;
  switch (e.kind) {
    case Kind::Click:
    case Kind::RightClick: {
      unsigned button = e.kind == Kind::Click ? VK_LBUTTON : VK_RBUTTON;
      if (!action.release && e.hasPosition) core::OnMouseMove(window, x, y);
      core::OnMouseButton(window, button, !action.release, x, y);
      break;
    }
    case Kind::Key:
    case Kind::KeyDown:
    case Kind::KeyUp: {
      bool down = e.kind == Kind::KeyDown || (e.kind == Kind::Key && !action.release);
      bool shift = std::find(e.keys.begin(), e.keys.end(), VK_SHIFT) != e.keys.end();
      bool ctrl = std::find(e.keys.begin(), e.keys.end(), VK_CONTROL) != e.keys.end();
      if (down) {
        for (size_t i = 0; i < e.keys.size(); ++i) {
          bool last = i + 1 == e.keys.size();
          core::OnKey(window, e.keys[i], true, last ? core::CharacterForKey(e.keys[i], shift, ctrl) : 0);
        }
      } else {
        for (size_t i = e.keys.size(); i-- > 0;) core::OnKey(window, e.keys[i], false, 0);
      }
      break;
    }
    case Kind::Move:
      core::OnMouseMove(window, x, y);
      break;
    case Kind::Wheel:
      core::OnWheel(window, e.wheelNotches * 120, x, y);
      break;
    case Kind::Close:
      core::OnCloseRequest(window);
      break;
    default:
      break;
  }
}

uint64_t Now() {
  auto& s = S();
  if (s.config.realtime) {
    auto elapsed = std::chrono::steady_clock::now() - s.realStart;
    return s.config.clockStartMs * 1000ull +
           static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
  }
  return VirtualNow();
}

// Ends the run once the time limit has passed, every scripted event due
// before it has fired and the input those events made has been taken; a
// second after the limit the run ends in any case.
void CheckLimit() {
  AudioClockAdvanced(Now());
  auto& s = S();
  uint64_t limit = LimitMicros();
  uint64_t now = Now();
  if (now < limit) return;
  bool settled = (s.next >= s.actions.size() || s.actions[s.next].atMicros >= limit) && !core::HasPendingMessages();
  if (settled || now >= limit + 1000000) platform::ExitProcess(kExitTimeLimit);
}

}  // namespace

std::optional<ScriptedEvent> TakeNextAnswer() {
  auto& s = S();
  if (s.nextAnswer >= s.answers.size()) return std::nullopt;
  return s.answers[s.nextAnswer++];
}

void AddWakeTime(uint64_t atMicros) { S().wakeTimes.push_back(atMicros); }

void RemoveWakeTime(uint64_t atMicros) {
  auto& times = S().wakeTimes;
  auto at = std::find(times.begin(), times.end(), atMicros);
  if (at != times.end()) times.erase(at);
}

uint64_t ScriptMicros(const ScriptedEvent& e) { return S().config.clockStartMs * 1000ull + e.atMs * 1000; }

void Configure(const Config& config) {
  auto& s = S();
  s.config = config;
  ResetVirtualClock(config.clockStartMs * 1000ull, config.realtime);
  s.realStart = std::chrono::steady_clock::now();
  s.actions.clear();
  s.answers.clear();
  s.next = 0;
  s.nextAnswer = 0;
  int order = 0;
  for (const auto& e : config.events) {
    uint64_t at = config.clockStartMs * 1000ull + e.atMs * 1000;
    if (e.kind == ScriptedEvent::Kind::Answer) {
      s.answers.push_back(e);
      continue;
    }
    s.actions.push_back(Action{at, order++, e, false});
    if (e.kind == ScriptedEvent::Kind::Click || e.kind == ScriptedEvent::Kind::RightClick ||
        e.kind == ScriptedEvent::Kind::Key)
      s.actions.push_back(Action{at + kPressHoldMs * 1000, order++, e, true});
  }
  std::stable_sort(s.actions.begin(), s.actions.end(), [](const Action& a, const Action& b) {
    return a.atMicros != b.atMicros ? a.atMicros < b.atMicros : a.order < b.order;
  });
  if (!config.transcriptPath.empty()) s.transcript = std::fopen(config.transcriptPath.c_str(), "w");
}

}  // namespace headless

namespace backend {

using headless::S;

uint64_t NowMicros() { return headless::Now(); }

void SleepMicros(uint64_t micros) {
  auto& s = S();
  if (s.config.realtime) {
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
  } else {
    headless::AdvanceVirtualClock(headless::Now() + std::max<uint64_t>(micros, 10), false);
  }
  headless::CheckLimit();
}

void NotePoll() {
  // Only the window thread moves the clock.
  if (!S().config.realtime && core::OnWindowThread()) headless::NudgeVirtualClock(10);
}

void DrainNativeEvents() {
  auto& s = S();
  if (s.draining) return;
  s.draining = true;
  uint64_t now = headless::Now();
  while (s.next < s.actions.size() && s.actions[s.next].atMicros <= now) headless::Fire(s.actions[s.next++]);
  headless::FireDueDialogAnswers(now);
  s.draining = false;
  headless::CheckLimit();
}

void WaitForNativeEvents(uint64_t timeoutMicros) {
  auto& s = S();
  uint64_t now = headless::Now();
  uint64_t until = now + timeoutMicros;
  if (s.next < s.actions.size()) until = std::min(until, std::max(now, s.actions[s.next].atMicros));
  for (uint64_t answerAt : s.wakeTimes) until = std::min(until, std::max(now, answerAt));
  until = std::min(until, headless::LimitMicros());
  if (s.config.realtime) {
    std::unique_lock guard(s.wakeLock);
    s.wakeSignal.wait_for(guard, std::chrono::microseconds(until > now ? until - now : 0), [&] { return s.woken; });
    s.woken = false;
  } else {
    headless::AdvanceVirtualClock(until, true);
  }
  DrainNativeEvents();
}

void Wake() {
  auto& s = S();
  {
    std::lock_guard guard(s.wakeLock);
    s.woken = true;
  }
  s.wakeSignal.notify_all();
  headless::WakeVirtualClock();
}

void CreateNativeWindow(Window*) {}
void DestroyNativeWindow(Window*) {}
void ShowNativeWindow(Window*, int) {}
void SetNativeTitle(Window*) {}
void ResizeNativeClient(Window*) {}
void CenterNativeWindow(Window*) {}
void SetNativeStyle(Window*) {}
void SetNativeTopmost(Window*, bool) {}

bool SetNativeFullscreen(Window*, bool) {
  auto& s = S();
  if (s.config.fullscreenFailures > 0) {
    --s.config.fullscreenFailures;
    return false;
  }
  return true;
}

void PresentNativeRect(Window*, const Rect&) {}

bool IsNativeForeground(Window* window) {
  return window == core::FirstWindow() && window->enabled && S().openBoxes == 0;
}

void SetNativeCursor(Window*, CursorHandle) {}
void GetNativePointer(Window*, int* x, int* y) { core::LastPointer(x, y); }
void WarpNativePointer(Window*, int x, int y) { core::SetLastPointer(x, y); }

int NativeScreenBitsPerPixel() { return S().config.screenBitsPerPixel; }

void NativeScreenSize(int* width, int* height) {
  *width = S().config.screenWidth;
  *height = S().config.screenHeight;
}

LocalDateTime NativeLocalDateTime() {
  auto& s = S();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  if (s.config.localTimeAtStart) {
    // The configured moment plus the clock's progress since the start.
    const LocalDateTime& start = *s.config.localTimeAtStart;
    std::tm base{};
    base.tm_year = start.year - 1900;
    base.tm_mon = start.month - 1;
    base.tm_mday = start.day;
    base.tm_hour = start.hour;
    base.tm_min = start.minute;
    base.tm_sec = start.second;
    base.tm_isdst = -1;
    t = std::mktime(&base) + static_cast<std::time_t>((headless::Now() / 1000000) - s.config.clockStartMs / 1000);
  }
  localtime_r(&t, &tm);
  return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

NativeMessageBox* OpenNativeMessageBox(Window*, const std::string& textUtf8, const std::string& captionUtf8,
                                       unsigned type) {
  auto& s = S();
  auto* box = new NativeMessageBox{type, captionUtf8, textUtf8, headless::DefaultButton(type), headless::Now()};
  if (auto e = headless::TakeNextAnswer()) {
    if (headless::BoxHasButton(type, e->answer)) box->answer = e->answer;
    box->answerAtMicros = std::max<uint64_t>(box->answerAtMicros, headless::ScriptMicros(*e));
  }
  ++s.openBoxes;
  headless::AddWakeTime(box->answerAtMicros);
  return box;
}

bool PollNativeMessageBox(NativeMessageBox* box, int* answer) {
  auto& s = S();
  if (headless::Now() < box->answerAtMicros) return false;
  *answer = box->answer;
  if (s.transcript) {
    std::string line = "{\"caption\": " + headless::JsonString(box->caption) +
                       ", \"text\": " + headless::JsonString(box->text) + ", \"buttons\": \"" +
                       headless::ButtonsName(box->type) + "\", \"answer\": \"" + headless::AnswerName(box->answer) +
                       "\"}\n";
    std::fputs(line.c_str(), s.transcript);
    std::fflush(s.transcript);
  }
  --s.openBoxes;
  headless::RemoveWakeTime(box->answerAtMicros);
  delete box;
  return true;
}

void BeforeExit(int) {
  auto& s = S();
  if (!s.config.screenshotPath.empty()) {
    if (Window* w = core::FirstWindow()) headless::WriteBmpSnapshot(s.config.screenshotPath, w->Image());
  }
  if (s.transcript) {
    std::fclose(s.transcript);
    s.transcript = nullptr;
  }
}

}  // namespace backend

// A stop for the player, as one line of the transcript.
void RecordWaitTranscript(std::string_view kind, std::string_view textUtf8) {
  auto& s = headless::S();
  if (!s.transcript) return;
  const std::string line = "{\"wait\": " + headless::JsonString(std::string(kind)) +
                           ", \"text\": " + headless::JsonString(std::string(textUtf8)) + "}\n";
  std::fputs(line.c_str(), s.transcript);
  std::fflush(s.transcript);
}

void RecordTimedWaitTranscript(uint32_t milliseconds) {
  auto& s = headless::S();
  if (!s.transcript) return;
  std::fprintf(s.transcript, "{\"wait\": \"timed\", \"ms\": %u}\n", static_cast<unsigned>(milliseconds));
  std::fflush(s.transcript);
}

void RecordButtonWaitTranscript(int32_t result) {
  auto& s = headless::S();
  if (!s.transcript) return;
  const std::string line = "{\"wait\": \"button\", \"result\": " + std::to_string(result) + "}\n";
  std::fputs(line.c_str(), s.transcript);
  std::fflush(s.transcript);
}

void RecordSelectTranscript(const std::vector<std::string>& itemsUtf8, int32_t chosen) {
  auto& s = headless::S();
  if (!s.transcript) return;
  std::string line = "{\"wait\": \"select\", \"items\": [";
  for (size_t k = 0; k < itemsUtf8.size(); ++k) line += (k ? ", " : "") + headless::JsonString(itemsUtf8[k]);
  line += "], \"chosen\": " + std::to_string(chosen) + "}\n";
  std::fputs(line.c_str(), s.transcript);
  std::fflush(s.transcript);
}

}  // namespace platform
