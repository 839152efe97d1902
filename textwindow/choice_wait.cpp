// WaitForSelection: the choices drawn into the text grid one below the other,
// the one under the pointer in the highlight colour; the cursor keys warp the
// pointer between them, the wheel opens the lookback, the right click the
// system menu, and a click on a choice decides. While the system menu runs
// the same wait shows its list centred on the darkened screen in the menu
// font, and the right click or Esc cancels it.
#include <algorithm>
#include <string>
#include <vector>

#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/compose_screen.h"
#include "graphics/play_effect.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/script_buffer.h"
#include "media/dwave.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/transcript.h"
#include "platform/window.h"
#include "textwindow/animation_tick.h"
#include "textwindow/button_set.h"
#include "textwindow/choices.h"
#include "textwindow/click_wait.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/key_repeat.h"
#include "textwindow/menu_settings.h"
#include "textwindow/text_window.h"
#include "textwindow/wait_modes.h"
#include "textwindow/window_operations.h"

namespace {

constexpr int kNoHover = -1;
constexpr int32_t kRightClickSubroutine = 2;
constexpr int32_t kCursorKindMenu = 2;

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
      : menu_(textWindow.systemMenuActive != 0), count_(count), column_(column), texts_(texts), row_(count + 1, line) {}

  int32_t Run();

 private:
  void Show();
  void ShowMenu();
  void Draw(int item, bool on);
  int MenuY(int item) const;
  int HitTest(int mx, int my) const;
  void FollowPointer();
  void Navigate();
  void PutBackHover();

  bool menu_;
  int count_;
  int column_;
  const std::string* texts_;
  std::vector<int> row_;  // first grid line of each item, then the line after the last
  int widest_ = 0;
  int menuLeft_ = 0, menuRight_ = 0;  // the menu list's x0 and x1
  int hover_ = kNoHover;
  KeyRepeat repeat_;
};

void SelectionWait::Draw(int item, bool on) {
  if (menu_) {
    const MenuSettings& m = menuSettings;
    DrawTextStringAt(texts_[item].c_str(), menuLeft_, MenuY(item), on ? m.menuSelectColorOn : m.menuSelectColorOff);
    return;
  }
  int x = column_, y = row_[item];
  DrawTextString(texts_[item].c_str(), &x, &y, on ? choices.selectColorOn : choices.selectColorOff);
}

int SelectionWait::MenuY(int item) const {
  return screenHeight / 2 - (count_ / 2 - item) * textWindow.menuPitchY;
}

// The whole screen without the window, darkened, then the list centred on it.
void SelectionWait::ShowMenu() {
  TextWindow& tw = textWindow;
  tw.menuDrawMode = 1;
  tw.textWindowVisible = 0;
  ComposeWholeScreen();
  TintMenuBackground(0, 0, screenWidth - 1, screenHeight - 1, newSurface);
  PlayEffect(1, 0, nullptr, nullptr);
  tw.textWindowVisible = 1;
  size_t longest = 0;
  for (int i = 0; i < count_; ++i) longest = std::max(longest, texts_[i].size());
  const uint32_t half = static_cast<uint32_t>(tw.menuPitchX) * static_cast<uint32_t>(longest) / 4;
  menuLeft_ = screenWidth / 2 - static_cast<int>(half);
  menuRight_ = screenWidth / 2 + static_cast<int>(half);
  for (int i = 0; i < count_; ++i) Draw(i, false);
}

void SelectionWait::Show() {
  TextWindow& tw = textWindow;
  if (menu_) return ShowMenu();
  if (tw.textWindowDrawn) {
    tw.textWindowVisible = 1;
    ComposeWholeScreen();
    PlayEffect(1, 0, nullptr, nullptr);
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
  if (menu_) {
    for (int i = 0; i < count_; ++i) {
      if (menuLeft_ <= mx && mx < menuRight_ && MenuY(i) <= my && my < MenuY(i) + tw.menuPitchY) found = i;
    }
    return found;
  }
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
  if (hit != kNoHover) {
    if (menu_) PlaySystemSoundIfSet(menuSettings.menuOverVoice);
    else PlaySystemSoundIfSet(choices.selectOverVoice);
  }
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
  if (!repeat_.Due(now)) return;
  repeat_.Arm(now);
  const int k = WrappedStep(hover_, up, count_);
  const TextWindow& tw = textWindow;
  if (menu_) MovePointer(menuLeft_, MenuY(k));
  else MovePointer(tw.textLeft + column_ * tw.textPitchX + 1, tw.textTop + row_[k] * tw.textPitchY);
}

int32_t SelectionWait::Run() {
  TextWindow& tw = textWindow;
  if (menu_) PlaySystemSoundIfSet(menuSettings.menuOpenVoice);
  else PlaySystemSoundIfSet(choices.selectVoice);
  tw.returnedFromGosub = 0;
  inputFlags.skipMode = 0;
  Show();

  DropPending(platform::WM_LBUTTONUP);
  DropPending(platform::WM_CHAR);
  inputFlags.leftClicked = inputFlags.rightClicked = 0;
  if (!buttonSet.noCursorPolling) {
    int x = 0, y = 0;
    platform::GetCursorPos(mainWindow->window, &x, &y);
    platform::PostMessage(mainWindow->window, platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
  }

  bool animationsRun = false;
  for (;;) {
    if (resetRequested || WaitMustEnd()) return 0;
    platform::NoteWaitingForPlayer();
    if (!mainWindow->PumpOneMessage()) {
      // Rest until input or the window's timer, which brings the animation
      // tick round; with nothing animating the timer may rest.
      inputFlags.waitCountsOnTicks = !menu_ && (!animationsRun || MsUntilNextAnimation() != kNoAnimationDue);
      platform::WaitMessage();
      inputFlags.waitCountsOnTicks = false;
      if (!menu_) {
        AdvanceAnimations();
        animationsRun = true;
      }
      continue;
    }
    const uint32_t dispatched = mainWindow->lastMessage;
    Navigate();
    if (dispatched == platform::WM_MOUSEMOVE) FollowPointer();
    if (inputFlags.leftClicked) {
      inputFlags.leftClicked = 0;
      if (hover_ != kNoHover) {
        if (menu_) PlaySystemSoundIfSet(menuSettings.menuClickVoice);
        else PlaySystemSoundIfSet(choices.selectClickVoice);
        const int chosen = hover_;
        PutBackHover();
        return chosen;
      }
    }
    if (!menu_ && dispatched == platform::WM_MOUSEWHEEL && mainWindow->lastInputX > 0) {
      tw.clickCursorKind = kCursorKindMenu;
      clickWaitSeams.showLookback();
    }
    if (inputFlags.rightClicked || HeldAfterMessage(platform::VK_ESCAPE)) {
      // The key table moves on only with the window system's events, which
      // the asynchronous state takes in; the message state would wait forever.
      while (IsKeyDown(platform::VK_ESCAPE) && !WaitMustEnd()) IdleWait(1);
      inputFlags.rightClicked = 0;
      if (menu_) {
        PutBackHover();
        PlaySystemSoundIfSet(menuSettings.menuCancelVoice);
        return -1;
      }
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
    if (!menu_) AdvanceAnimations();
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
