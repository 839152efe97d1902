// The click wait, the timed wait and the wait core they share. Each pass
// takes at most one message and otherwise sleeps in the platform wait, so a
// resting game costs almost nothing while the animations and the cursor go
// on at their own intervals.
#include "textwindow/click_wait.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/interpreter_loop.h"
#include "media/dwave.h"
#include "persist/persistent_data.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/transcript.h"
#include "platform/window.h"
#include "textwindow/animation_tick.h"
#include "textwindow/text_window.h"
#include "textwindow/wait_modes.h"
#include "textwindow/window_operations.h"

namespace {

constexpr uint32_t kClickWaitIdleMs = 5;
// A resting wait sleeps until the next thing it watches falls due, at most
// this long (the 30 ms playback timer wakes it in between while it serves
// anything; resting, it lets the engine sleep).
constexpr uint32_t kLongestIdleMs = 1000;
constexpr uint32_t kKeyPollMs = 5;
constexpr uint32_t kSaveAfterMs = 1000;
constexpr int32_t kRightClickSubroutine = 2;
constexpr int kLineWait = 1;
constexpr int kPageWait = 2;

uint32_t Now() { return platform::TimeGetTime(); }

void RemovePending(uint32_t id) {
  platform::Message message;
  while (platform::PeekMessage(&message, nullptr, id, id, platform::PM_REMOVE)) {
  }
}

void RemovePendingReleasesAndChars() {
  RemovePending(platform::WM_LBUTTONUP);
  RemovePending(platform::WM_CHAR);
}

// One pass's message: true when one was handled, else the pass slept.
bool PumpOrIdle(uint32_t idleMs) {
  if (mainWindow->PumpOneMessage()) return true;
  IdleWait(idleMs);
  return false;
}

// Time left until `target` ms have elapsed.
uint32_t Until(uint32_t elapsed, uint32_t target) { return elapsed >= target ? 0 : target - elapsed; }

// How long an idle pass may sleep: until the earliest of the wait's own
// deadlines and the animations' next change, at least 1 ms. Input wakes the
// platform wait earlier.
uint32_t IdleLength(std::initializer_list<uint32_t> deadlines) {
  uint32_t ms = std::min(kLongestIdleMs, MsUntilNextAnimation());
  for (uint32_t d : deadlines) ms = std::min(ms, d);
  return std::max<uint32_t>(ms, 1);
}

void RecordStop() {
  std::string text = platform::Cp932ToUtf8(textWindow.shownPageText);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  platform::RecordWaitTranscript(textWindow.clickWaitKind == kPageWait ? "page" : "click", text);
}

// The voice of the text is over on every back end that can hold one.
bool VoiceIsOver() { return IsVoicePlaying() != 1; }

int64_t AutoTime() {
  return waitModes.autoModeWait >= 0 ? int64_t{waitModes.autoModeWait}
                                     : int64_t{textWindow.lastTextChars} * -int64_t{waitModes.autoModeWait};
}

bool AutoTimePassed(uint32_t elapsed) { return int64_t{elapsed} >= AutoTime(); }

uint32_t AutoTimeLeft(uint32_t elapsed) {
  return static_cast<uint32_t>(std::min<int64_t>(AutoTime() - elapsed, kLongestIdleMs));
}

// The cursor of a click wait and the screen under it.
class ClickCursor {
 public:
  explicit ClickCursor(int kind) {
    if (kind != kLineWait && kind != kPageWait) return;
    sprite_ = &waitModes.cursorSurfaces[kind - 1];
    if (!sprite_->HasImage()) {
      sprite_ = nullptr;
      return;
    }
    x_ = textWindow.clickCursorX;
    y_ = textWindow.clickCursorY;
    w_ = sprite_->GetCellWidth();
    h_ = sprite_->dib.height;
    Sprite& save = waitModes.clickSaveSurface;
    save.CreateSurface(w_ + 1, h_ + 1, 24);
    if (save.dc && displaySurface.dc) BitBlt(save.dc, 0, 0, w_ + 1, h_ + 1, displaySurface.dc, x_, y_);
  }

  bool Active() const { return sprite_ != nullptr; }

  // Milliseconds until the next cell change of the cursor (never for none).
  uint32_t MsUntilChange(uint32_t now) const {
    if (!sprite_ || sprite_->cellCount <= 1 || sprite_->cellMs < 0) return kLongestIdleMs;
    return Until(now - sprite_->animStart, static_cast<uint32_t>(sprite_->cellMs) + 1);
  }

  // The cursor is drawn at its cell changes only, so a cursor of one cell
  // (or one whose duration never passes) is never shown.
  void Animate(uint32_t now) {
    if (!sprite_) return;
    Sprite& cursor = *sprite_;
    if (cursor.cellCount <= 1 || !(now - cursor.animStart > static_cast<uint32_t>(cursor.cellMs))) return;
    const bool moved = StepAnimationCell(cursor);
    cursor.animStart = now;
    if (!moved) return;
    PutBack(false);
    const InclusiveRect clip{x_, y_, x_ + w_ - 1, y_ + h_ - 1};
    cursor.DrawSprite(&displaySurface, &clip, x_, y_);
    PresentRect(x_, y_, w_ + 1, h_ + 1);
  }

  // The screen under the cursor again, on the display and (with `present`)
  // on the window; the cursor is gone for the rest of the wait.
  void Restore() {
    if (!sprite_) return;
    PutBack(true);
    sprite_ = nullptr;
  }

 private:
  void PutBack(bool present) {
    const Sprite& save = waitModes.clickSaveSurface;
    if (save.dc && displaySurface.dc) BitBlt(displaySurface.dc, x_, y_, w_ + 1, h_ + 1, save.dc, 0, 0);
    if (present) PresentRect(x_, y_, w_ + 1, h_ + 1);
  }

  Sprite* sprite_ = nullptr;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

// The text engine's own reasons to leave a click wait: a reset, a load or a
// subroutine's return took the script over.
bool ScriptTakenOver() {
  return resetPending || resetRequested || textWindow.gameLoaded || textWindow.returnedFromGosub;
}

void PlayClickVoice(int kind) {
  const char* voice = kind == kPageWait ? waitModes.clickPageVoice : waitModes.clickLineVoice;
  if (!inputFlags.skipMode) PlaySystemSoundIfSet(voice);
}

// Right click or Esc during a wait with a cursor: the system menu. True
// when the wait must end at once.
bool RunRightClickMenu(ClickCursor& cursor) {
  TextWindow& tw = textWindow;
  while (IsKeyDown(platform::VK_ESCAPE) && !WaitMustEnd()) IdleWait(kKeyPollMs);
  inputFlags.rightClicked = 0;
  const bool subroutine = *clickWaitSeams.rightClickMode == kRightClickSubroutine;
  if (subroutine) {
    cursor.Restore();
    tw.clickWaitKind = 0;
  }
  clickWaitSeams.runSystemMenu(-1);
  return subroutine || resetPending || tw.gameLoaded || WaitMustEnd();
}

}  // namespace

bool AutoModeWaitEnded(uint32_t startMs) { return AutoTimePassed(Now() - startMs) && VoiceIsOver(); }

bool WaitMustEnd() {
  return quitNow || quitRequested || mainWindow == nullptr || !platform::IsWindow(mainWindow->window);
}

void IdleWait(uint32_t ms) { platform::WaitMessageTimeout(ms); }

WaitEnd WaitForInput(const WaitRequest& request) {
  const uint32_t start = Now();
  for (;;) {
    if (request.timeoutMs >= 0 && Now() - start >= static_cast<uint32_t>(request.timeoutMs)) return WaitEnd::kTime;
    platform::NoteWaitingForPlayer();
    const bool handled = PumpOrIdle(IdleLength({request.timeoutMs >= 0 ? Until(Now() - start, static_cast<uint32_t>(request.timeoutMs))
                                                   : kLongestIdleMs}));
    if (WaitMustEnd() || resetRequested) return WaitEnd::kEnding;
    if (request.endOnClick && inputFlags.leftClicked) {
      inputFlags.leftClicked = 0;
      return WaitEnd::kClick;
    }
    if (request.endOnRightClick && inputFlags.rightClicked) {
      inputFlags.rightClicked = 0;
      return WaitEnd::kRightClick;
    }
    if (request.endOnSkip && (inputFlags.skipMode || (handled && IsSkipKeyDown()))) return WaitEnd::kSkip;
    AdvanceAnimations();
  }
}

void WaitForClickWithCursor() {
  TextWindow& tw = textWindow;
  RecordStop();
  tw.returnedFromGosub = 0;
  mainWindow->PumpOneMessage();
  RemovePendingReleasesAndChars();
  inputFlags.leftClicked = inputFlags.rightClicked = 0;
  if (!inputFlags.autoClickOn && (IsSkipKeyDown() || inputFlags.skipMode)) return;
  ClickCursor cursor(tw.clickWaitKind);
  const uint32_t start = Now();
  if (resetRequested) return;
  bool saved = false;
  for (;;) {
    const uint32_t elapsed = Now() - start;
    if (!saved && elapsed > kSaveAfterMs) {
      saved = true;
      SavePersistentData();
    }
    if (inputFlags.autoMode && AutoTimePassed(elapsed) && VoiceIsOver()) break;
    if (inputFlags.autoClickOn && elapsed >= static_cast<uint32_t>(waitModes.autoClickMs)) break;
    platform::NoteWaitingForPlayer();
    const bool handled = PumpOrIdle(IdleLength({
        saved ? kLongestIdleMs : Until(elapsed, kSaveAfterMs + 1),
        inputFlags.autoMode ? (AutoTimePassed(elapsed) ? kClickWaitIdleMs : AutoTimeLeft(elapsed)) : kLongestIdleMs,
        inputFlags.autoClickOn ? Until(elapsed, static_cast<uint32_t>(waitModes.autoClickMs)) : kLongestIdleMs,
        cursor.MsUntilChange(Now()),
    }));
    if (WaitMustEnd() || ScriptTakenOver()) return;
    // Keys change only with a message, so an idle pass does not poll them
    // (each poll takes in the window system's events).
    if (!inputFlags.autoClickOn) {
      if (inputFlags.leftClicked || (handled && IsSkipKeyDown())) {
        inputFlags.leftClicked = 0;
        break;
      }
      if (inputFlags.skipMode) break;
    }
    if (tw.clickWaitKind != 0) {
      if (!inputFlags.autoClickOn && (inputFlags.rightClicked || (handled && IsKeyDown(platform::VK_ESCAPE)))) {
        if (RunRightClickMenu(cursor)) return;
      }
      // Only the wheel turn just handled opens the lookback, not a stale one.
      if (handled && mainWindow->lastMessage == platform::WM_MOUSEWHEEL && mainWindow->lastInputX > 0)
        clickWaitSeams.showLookback();
    }
    AdvanceAnimations();
    cursor.Animate(Now());
    if (resetRequested) return;
  }
  PlayClickVoice(tw.clickWaitKind);
  cursor.Restore();
  tw.clickWaitKind = 0;
}

void WaitTimed(int32_t ms, bool clickable) {
  const uint32_t start = Now();
  WaitTimedSilently(ms, clickable);
  platform::RecordTimedWaitTranscript(Now() - start);
}

void WaitTimedSilently(int32_t ms, bool clickable) {
  RemovePendingReleasesAndChars();
  const uint32_t start = Now();
  const uint32_t length = ms > 0 ? static_cast<uint32_t>(ms) : 0;
  bool enterDown = false;
  if (resetRequested) return;
  for (;;) {
    if (PumpOrIdle(IdleLength({Until(Now() - start, length)}))) {
      if (mainWindow->lastMessage == platform::WM_LBUTTONUP) {
        if (clickable) return;
      } else if (clickable && IsSkipKeyDown()) {
        return;
      }
      // A press and release of Enter ends every timed wait.
      if (IsKeyDown(platform::VK_RETURN)) enterDown = true;
      else if (enterDown) return;
    }
    if (WaitMustEnd()) return;
    if (inputFlags.skipMode && clickable) return;
    AdvanceAnimations();
    if (Now() - start >= length || resetRequested) return;
  }
}
