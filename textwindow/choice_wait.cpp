// WaitForSelection: the choices drawn into the text grid one below the other,
// the one under the pointer in the highlight colour; the cursor keys warp the
// pointer between them, the wheel opens the lookback, the right click the
// system menu, and a click on a choice decides.
#include <algorithm>
#include <string>
#include <vector>

#include "interpreter/interpreter_loop.h"
#include "interpreter/script_buffer.h"
#include "media/dwave.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "platform/transcript.h"
#include "shell/input_flags.h"
#include "shell/main_window.h"
#include "textwindow/animation_tick.h"
#include "textwindow/button_set.h"
#include "textwindow/choices.h"
#include "textwindow/click_wait.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/text_window.h"
#include "textwindow/wait_modes.h"
#include "textwindow/window_operations.h"

namespace {

constexpr int kNoHover = -1;
constexpr uint32_t kKeyRepeatMs = 125;
constexpr int32_t kRightClickSubroutine = 2;
constexpr int32_t kCursorKindMenu = 2;

void PlayIfSet(const std::string& voice) {
  if (!voice.empty()) PlaySystemSound(voice, 0);
}

void DropPending(uint32_t id) {
  platform::Message message;
  while (platform::PeekMessage(&message, nullptr, id, id, platform::PM_REMOVE)) {
  }
}

bool HeldAfterMessage(unsigned key) { return platform::GetKeyState(mainWindow->window, key) != 0; }

void MovePointer(int x, int y) {
  platform::SetCursorPos(mainWindow->window, x, y);
  // The window system reports a warp as a move; so does every backend here.
  platform::PostMessage(mainWindow->window, platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
}

class SelectionWait {
 public:
  SelectionWait(int count, int column, int line, const std::string* texts)
      : count_(count), column_(column), texts_(texts), row_(count + 1, line) {}

  int32_t Run();

 private:
  void Show();
  void Draw(int item, bool on);
  int HitTest(int mx, int my) const;
  void FollowPointer();
  void Navigate();
  void PutBackHover();

  int count_;
  int column_;
  const std::string* texts_;
  std::vector<int> row_;  // first grid line of each item, then the line after the last
  int widest_ = 0;
  int hover_ = kNoHover;
  uint32_t repeatDeadline_ = 0;
  bool repeatArmed_ = false;
};

void SelectionWait::Draw(int item, bool on) {
  int x = column_, y = row_[item];
  DrawTextString(texts_[item].c_str(), &x, &y, on ? choices.selectColorOn : choices.selectColorOff);
}

void SelectionWait::Show() {
  TextWindow& tw = textWindow;
  if (tw.textWindowDrawn) {
    tw.textWindowVisible = 1;
    mainWindow->ComposeWholeScreen();
    mainWindow->PlayEffect(1, 0, nullptr, nullptr);
  } else {
    ShowTextWindowForText();
  }
  for (int i = 0; i < count_; ++i) {
    int x = column_, y = row_[i];
    const int cells = DrawTextString(texts_[i].c_str(), &x, &y, choices.selectColorOff);
    row_[i + 1] = std::max(y, row_[i] + 1);
    widest_ = std::max(widest_, cells);
  }
}

// Text-grid boxes: the left edge is outside, the right edge inside (the
// warp target one pixel right of the edge depends on it).
int SelectionWait::HitTest(int mx, int my) const {
  const TextWindow& tw = textWindow;
  int found = kNoHover;
  const int left = tw.textLeft + column_ * tw.textPitchX;
  const int right = tw.textLeft + (widest_ + column_) * tw.textPitchX;
  for (int i = 0; i < count_; ++i) {
    if (left < mx && mx <= right && tw.textTop + row_[i] * tw.textPitchY <= my &&
        my < tw.textTop + row_[i + 1] * tw.textPitchY)
      found = i;
  }
  return found;
}

void SelectionWait::FollowPointer() {
  const int hit = HitTest(mainWindow->lastInputX, mainWindow->lastInputY);
  if (hit == hover_) return;
  if (hit != kNoHover) PlayIfSet(choices.selectOverVoice);
  PutBackHover();
  hover_ = hit;
  if (hover_ != kNoHover) Draw(hover_, true);
}

void SelectionWait::PutBackHover() {
  if (hover_ != kNoHover) Draw(hover_, false);
  hover_ = kNoHover;
}

// Up and Down move the pointer onto the item before or after the hovered one,
// wrapping round, at most once per 125 ms.
void SelectionWait::Navigate() {
  if (count_ == 0 || !platform::IsForegroundWindow(mainWindow->window)) return;
  const bool up = HeldAfterMessage(platform::VK_UP), down = !up && HeldAfterMessage(platform::VK_DOWN);
  if (!up && !down) return;
  const uint32_t now = platform::TimeGetTime();
  if (repeatArmed_ && static_cast<int32_t>(now - repeatDeadline_) < 0) return;
  repeatArmed_ = true;
  repeatDeadline_ = now + kKeyRepeatMs;
  int k = up ? hover_ - 1 : hover_ + 1;
  if (k < 0) k = count_ - 1;
  if (k >= count_) k = 0;
  const TextWindow& tw = textWindow;
  MovePointer(tw.textLeft + column_ * tw.textPitchX + 1, tw.textTop + row_[k] * tw.textPitchY);
}

int32_t SelectionWait::Run() {
  TextWindow& tw = textWindow;
  PlayIfSet(choices.selectVoice);
  tw.returnedFromGosub = 0;
  skipMode = 0;
  Show();

  DropPending(platform::WM_LBUTTONUP);
  DropPending(platform::WM_CHAR);
  leftClicked = rightClicked = 0;
  if (!buttonSet.noCursorPolling) {
    int x = 0, y = 0;
    platform::GetCursorPos(mainWindow->window, &x, &y);
    platform::PostMessage(mainWindow->window, platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
  }

  for (;;) {
    if (resetRequested || WaitMustEnd()) return 0;
    if (!mainWindow->PumpOneMessage()) {
      // Rest until input or the window's timer, which brings the animation
      // tick round.
      platform::WaitMessage();
      AdvanceAnimations();
      continue;
    }
    const uint32_t dispatched = mainWindow->lastMessage;
    Navigate();
    if (dispatched == platform::WM_MOUSEMOVE) FollowPointer();
    if (leftClicked) {
      leftClicked = 0;
      if (hover_ != kNoHover) {
        PlayIfSet(choices.selectClickVoice);
        const int chosen = hover_;
        PutBackHover();
        return chosen;
      }
    }
    if (dispatched == platform::WM_MOUSEWHEEL && mainWindow->lastInputX > 0) {
      tw.clickCursorKind = kCursorKindMenu;
      clickWaitSeams.showLookback();
    }
    if (rightClicked || HeldAfterMessage(platform::VK_ESCAPE)) {
      while (HeldAfterMessage(platform::VK_ESCAPE) && !WaitMustEnd()) IdleWait(1);
      rightClicked = 0;
      PutBackHover();
      tw.clickCursorKind = kCursorKindMenu;
      // The right-click subroutine keeps the cursor as its return position:
      // the start of the statement, so its return offers the choice again.
      const bool subroutine = *clickWaitSeams.rightClickMode == kRightClickSubroutine;
      const int32_t kept = scriptPos;
      if (subroutine && choices.statementStart >= 0) scriptPos = choices.statementStart;
      clickWaitSeams.runSystemMenu(-1);
      if (subroutine || resetPending || tw.gameLoaded) return -1;
      scriptPos = kept;
    }
    AdvanceAnimations();
  }
}

}  // namespace

Choices choices;

void ApplyChoiceFullStartDefaults() {
  choices.selectColorOn = 0xFFFFFF;
  choices.selectColorOff = 0xAAAAAA;
}

int32_t WaitForSelection(int count, int column, int line, const std::string* texts) {
  SelectionWait wait(count, column, line, texts);
  return wait.Run();
}
