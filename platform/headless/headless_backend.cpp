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
#include "platform/dialog.h"
#include "platform/dialog_model.h"
#include "platform/encoding.h"
#include "platform/headless/bmp_snapshot.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_config.h"
#include "platform/headless/headless_internal.h"
#include "platform/headless/real_time_limit.h"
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
  std::optional<headless::ScriptedEvent> scripted;  // the answer line it took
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

// A "next" line and the number of answer lines above it.
struct NextLine {
  ScriptedEvent event;
  size_t answersBefore;
};

struct State {
  Config config;
  std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();
  // Sorted by the "next" lines above them, then by time; `next` is the first
  // not yet fired.
  std::vector<Action> actions;
  size_t next = 0;
  std::vector<ScriptedEvent> answers;
  size_t nextAnswer = 0;
  std::vector<NextLine> nextLines;  // in file order; the boxes give the answers among them
  int nextLinesTaken = 0;
  std::optional<Action> nextRelease;  // of the "next" click or key delivered last
  // The "next" input delivered last, the transcript lines counted and the
  // modal dialog shown then: while no line has been added and the dialog is
  // the same, the engine is in the same wait.
  std::optional<uint64_t> lastNextInputAt;
  uint64_t linesAtLastNextInput = 0;
  const Window* dialogAtLastNextInput = nullptr;
  // The "next" line that last found the engine waiting for it, and when: a
  // "next +N" line comes N ms after that moment.
  int dueLine = -1;
  uint64_t dueSince = 0;
  uint64_t linesWritten = 0;  // counted with or without a transcript file
  bool awaitingPlayer = false;  // a wait for the player has passed since the last input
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
  // Input may end the wait; a wait still going notes itself again.
  if (!action.release && e.kind != ScriptedEvent::Kind::Shot) S().awaitingPlayer = false;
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
    case Kind::Shot:
      if (window) WriteBmpSnapshot(e.text, window->Image());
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

// Lines below a "next" line wait until it has been taken.
bool LinesAboveTaken(const ScriptedEvent& e) { return S().nextLinesTaken >= e.nextLinesBefore; }

// Every line above `line` has been taken: the timed ones fired, the answers
// given and the "next" ones delivered and released.
bool LinesAboveTaken(const NextLine& line) {
  auto& s = S();
  const int k = line.event.nextLinesBefore;
  return s.nextLinesTaken == k && !s.nextRelease && s.nextAnswer >= line.answersBefore &&
         (s.next >= s.actions.size() || s.actions[s.next].event.nextLinesBefore > k);
}


// The engine waits for this input now: clicks at its own waits, keys and
// text there or in a modal dialog; never under a message box.
bool EngineWaitsFor(const ScriptedEvent& e) {
  auto& s = S();
  if (s.openBoxes > 0) return false;
  const bool dialog = ShownModalDialog() != nullptr;
  if (e.kind == ScriptedEvent::Kind::Click || e.kind == ScriptedEvent::Kind::RightClick)
    return s.awaitingPlayer && !dialog;
  return s.awaitingPlayer || dialog;
}

// The "next" line to deliver now, if any; the input of the lines above it
// must have been taken from the queue.
const NextLine* DueNextLine() {
  auto& s = S();
  if (s.nextLinesTaken >= static_cast<int>(s.nextLines.size())) return nullptr;
  const NextLine& line = s.nextLines[static_cast<size_t>(s.nextLinesTaken)];
  if (line.event.kind == ScriptedEvent::Kind::Answer || !LinesAboveTaken(line) || core::HasPendingMessages() ||
      !EngineWaitsFor(line.event))
    return nullptr;
  if (s.dueLine != s.nextLinesTaken) {
    s.dueLine = s.nextLinesTaken;
    s.dueSince = Now();
  }
  return &line;
}

bool IsPress(ScriptedEvent::Kind kind) {
  return kind == ScriptedEvent::Kind::Click || kind == ScriptedEvent::Kind::RightClick ||
         kind == ScriptedEvent::Kind::Key;
}

// When a due "next" line may be delivered: an input at the wait the previous
// one left going comes kNextInputSpacingMs after it, at once otherwise.
// A "next +N" line comes no sooner than N ms after it found the engine waiting.
uint64_t EarliestDelivery(const NextLine& line) {
  auto& s = S();
  const uint64_t delayed = line.event.delayMs ? s.dueSince + line.event.delayMs * 1000 : 0;
  if (line.event.kind == ScriptedEvent::Kind::Shot || !s.lastNextInputAt || s.linesWritten != s.linesAtLastNextInput ||
      ShownModalDialog() != s.dialogAtLastNextInput)
    return delayed;
  return std::max(delayed, *s.lastNextInputAt + kNextInputSpacingMs * 1000);
}

// A "next" line's input now; a click or key is released kPressHoldMs later,
// and only then is the line taken.
void Deliver(const NextLine& line) {
  auto& s = S();
  const uint64_t now = Now();
  if (line.event.kind != ScriptedEvent::Kind::Shot) {
    s.lastNextInputAt = now;
    s.linesAtLastNextInput = s.linesWritten;
    s.dialogAtLastNextInput = ShownModalDialog();
  }
  Fire(Action{now, 0, line.event, false});
  if (IsPress(line.event.kind)) s.nextRelease = Action{now + kPressHoldMs * 1000, 0, line.event, true};
  else ++s.nextLinesTaken;
}

// Milliseconds since the start of the run, as the events file counts them.
uint64_t RunMs() { return (Now() - S().config.clockStartMs * 1000ull) / 1000; }

// One transcript line: the fields and the time it was written under `timeKey`.
void WriteTranscriptLine(const std::string& fields, const char* timeKey = "ms") {
  auto& s = S();
  ++s.linesWritten;
  if (!s.transcript) return;
  const std::string line = "{" + fields + ", \"" + timeKey + "\": " + std::to_string(RunMs()) + "}\n";
  std::fputs(line.c_str(), s.transcript);
  std::fflush(s.transcript);
}

// Ends the run once the time limit has passed, every scripted event due
// before it has fired and the input those events made has been taken; a
// second after the limit the run ends in any case. The real-time limit ends
// it at once.
void CheckLimit() {
  AudioClockAdvanced(Now());
  auto& s = S();
  if (RealTimeLimitPassed()) {
    if (ReportLimitReached("real-time", "--max-real-ms", s.config.maxRealMs)) platform::ExitProcess(kExitTimeLimit);
    return;
  }
  uint64_t limit = LimitMicros();
  uint64_t now = Now();
  if (now < limit) return;
  bool settled = (s.next >= s.actions.size() || s.actions[s.next].atMicros >= limit) && !core::HasPendingMessages();
  if ((settled || now >= limit + 1000000) &&
      ReportLimitReached("time", "--max-ms", s.config.maxMs.value_or(kDefaultMaxVirtualMs)))
    platform::ExitProcess(kExitTimeLimit);
}

}  // namespace

std::optional<ScriptedEvent> TakeNextAnswer() {
  auto& s = S();
  if (s.nextAnswer >= s.answers.size()) return std::nullopt;
  // A "next" answer is for the first box or dialog opened once the "next"
  // lines above it have been delivered (the last one may still be held).
  const ScriptedEvent& e = s.answers[s.nextAnswer];
  if (e.next && s.nextLinesTaken + (s.nextRelease ? 1 : 0) != e.nextLinesBefore) return std::nullopt;
  return s.answers[s.nextAnswer++];
}

Window* ShownModalDialog() {
  std::vector<WindowHandle> open = OpenDialogs();
  return !open.empty() && open.back()->dialog->modal && open.back()->visible ? open.back() : nullptr;
}

bool AnswerDue(const ScriptedEvent& e) {
  if (!e.next) return LinesAboveTaken(e);
  auto& s = S();
  return s.nextLinesTaken == e.nextLinesBefore && LinesAboveTaken(s.nextLines[static_cast<size_t>(e.nextLinesBefore)]);
}

void NoteAnswerGiven(const ScriptedEvent& e) {
  if (e.next) ++S().nextLinesTaken;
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
  s.nextLines.clear();
  s.next = 0;
  s.nextAnswer = 0;
  s.nextLinesTaken = 0;
  s.nextRelease.reset();
  s.lastNextInputAt.reset();
  s.linesWritten = s.linesAtLastNextInput = 0;
  s.dialogAtLastNextInput = nullptr;
  s.dueLine = -1;
  s.dueSince = 0;
  s.awaitingPlayer = false;
  int order = 0;
  for (const auto& e : config.events) {
    uint64_t at = config.clockStartMs * 1000ull + e.atMs * 1000;
    if (e.next) s.nextLines.push_back(NextLine{e, s.answers.size()});
    if (e.kind == ScriptedEvent::Kind::Answer) {
      s.answers.push_back(e);
      continue;
    }
    if (e.next) continue;
    s.actions.push_back(Action{at, order++, e, false});
    if (IsPress(e.kind)) s.actions.push_back(Action{at + kPressHoldMs * 1000, order++, e, true});
  }
  std::stable_sort(s.actions.begin(), s.actions.end(), [](const Action& a, const Action& b) {
    if (a.event.nextLinesBefore != b.event.nextLinesBefore) return a.event.nextLinesBefore < b.event.nextLinesBefore;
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
  // Input waiting to be taken may end the wait that noted itself; if it goes
  // on, its next pass notes itself again.
  if (core::HasPendingMessages()) s.awaitingPlayer = false;
  uint64_t now = headless::Now();
  for (;;) {
    if (s.nextRelease && s.nextRelease->atMicros <= now) {
      headless::Fire(*s.nextRelease);
      s.nextRelease.reset();
      ++s.nextLinesTaken;
    } else if (s.next < s.actions.size() && s.actions[s.next].atMicros <= now &&
               headless::LinesAboveTaken(s.actions[s.next].event)) {
      headless::Fire(s.actions[s.next++]);
    } else if (const headless::NextLine* line = headless::DueNextLine();
               line && headless::EarliestDelivery(*line) <= now) {
      headless::Deliver(*line);
    } else {
      break;
    }
  }
  headless::FireDueDialogAnswers(now);
  s.draining = false;
  headless::CheckLimit();
}

void WaitForNativeEvents(uint64_t timeoutMicros) {
  auto& s = S();
  uint64_t now = headless::Now();
  uint64_t until = now + timeoutMicros;
  // Lines held back by a "next" line above them wake nothing.
  if (s.next < s.actions.size() && headless::LinesAboveTaken(s.actions[s.next].event))
    until = std::min(until, std::max(now, s.actions[s.next].atMicros));
  if (s.nextRelease) until = std::min(until, std::max(now, s.nextRelease->atMicros));
  if (const headless::NextLine* line = headless::DueNextLine())
    until = std::min(until, std::max(now, headless::EarliestDelivery(*line)));
  // An answer whose time has passed is held back the same way (a due one was
  // given before this wait).
  for (uint64_t answerAt : s.wakeTimes)
    if (answerAt > now) until = std::min(until, answerAt);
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

// Every tick and every worker's period is part of the run (each stop and
// poll moves the virtual clock), so resting would make a run come out
// differently.
bool IdleMayRest() { return false; }

void CreateNativeWindow(Window*) {}
void DestroyNativeWindow(Window*) {}
void ShowNativeWindow(Window*, int) {}
void SetNativeTitle(Window*) {}
void ResizeNativeClient(Window*) {}
void CenterNativeWindow(Window*) {}

// No frame: the client area, centred on the configured screen.
Rect NativeWindowRect(Window* window) {
  const int left = S().config.screenWidth / 2 - window->clientWidth / 2;
  const int top = S().config.screenHeight / 2 - window->clientHeight / 2;
  return Rect{left, top, left + window->clientWidth, top + window->clientHeight};
}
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
  auto* box = new NativeMessageBox{type, captionUtf8, textUtf8, headless::DefaultButton(type), headless::Now(), {}};
  if (auto e = headless::TakeNextAnswer()) {
    if (headless::BoxHasButton(type, e->answer)) box->answer = e->answer;
    if (!e->next) box->answerAtMicros = std::max<uint64_t>(box->answerAtMicros, headless::ScriptMicros(*e));
    box->scripted = e;
  }
  ++s.openBoxes;
  headless::AddWakeTime(box->answerAtMicros);
  return box;
}

bool PollNativeMessageBox(NativeMessageBox* box, int* answer) {
  auto& s = S();
  if (headless::Now() < box->answerAtMicros || (box->scripted && !headless::AnswerDue(*box->scripted))) return false;
  *answer = box->answer;
  if (box->scripted) headless::NoteAnswerGiven(*box->scripted);
  headless::WriteTranscriptLine("\"caption\": " + headless::JsonString(box->caption) +
                                ", \"text\": " + headless::JsonString(box->text) + ", \"buttons\": \"" +
                                headless::ButtonsName(box->type) + "\", \"answer\": \"" +
                                headless::AnswerName(box->answer) + "\"");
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
  headless::WriteTranscriptLine("\"wait\": " + headless::JsonString(std::string(kind)) +
                                ", \"text\": " + headless::JsonString(std::string(textUtf8)));
}

// "ms" here is the wait's length, older than the time every line carries.
void RecordTimedWaitTranscript(uint32_t milliseconds) {
  headless::WriteTranscriptLine("\"wait\": \"timed\", \"ms\": " + std::to_string(milliseconds), "at_ms");
}

void RecordButtonWaitTranscript(int32_t result) {
  headless::WriteTranscriptLine("\"wait\": \"button\", \"result\": " + std::to_string(result));
}

void RecordSelectTranscript(const std::vector<std::string>& itemsUtf8, int32_t chosen) {
  std::string fields = "\"wait\": \"select\", \"items\": [";
  for (size_t k = 0; k < itemsUtf8.size(); ++k) fields += (k ? ", " : "") + headless::JsonString(itemsUtf8[k]);
  headless::WriteTranscriptLine(fields + "], \"chosen\": " + std::to_string(chosen));
}

void NoteWaitingForPlayer() { headless::S().awaitingPlayer = true; }

}  // namespace platform
