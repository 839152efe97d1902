// The pick loop of the yes/no box and the slot menus: items drawn at pixel
// positions in the menu font, the one under the pointer in the highlight
// colour, the cursor keys warping the pointer (125 ms repeat), the left
// button's release or Enter deciding and the right button's release or Esc
// cancelling.
#include <string>
#include <vector>

#include "core/input_flags.h"
#include "core/main_window.h"
#include "interpreter/interpreter_loop.h"
#include "media/dwave.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "textwindow/click_wait.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/key_repeat.h"
#include "textwindow/menu_dialogs.h"
#include "textwindow/menu_settings.h"
#include "textwindow/text_window.h"

namespace {

constexpr int kNoHover = -1;
constexpr uint32_t kIdleMs = 5;
constexpr int32_t kCarriageReturn = 13;

bool KeyHeld(unsigned key) { return platform::GetKeyState(mainWindow->window, key) != 0; }

class MenuPick {
 public:
  MenuPick(std::vector<MenuPickItem>& items, const MenuPickRules& rules) : items_(items), rules_(rules) {}
  int Run();

 private:
  void Draw(int index, bool on) {
    const MenuPickItem& item = items_[index];
    DrawTextStringAt(item.text.c_str(), item.x, item.y, on ? menuSettings.menuSelectColorOn : item.restColor);
  }
  int HitTest(int mx, int my) const;
  void FollowPointer();
  void Navigate();

  std::vector<MenuPickItem>& items_;
  const MenuPickRules& rules_;
  int hover_ = kNoHover;
  KeyRepeat repeat_;
};

// The last item whose box holds the point wins.
int MenuPick::HitTest(int mx, int my) const {
  int found = kNoHover;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const MenuPickItem& item = items_[i];
    if (item.hitLeft <= mx && mx < item.hitRight && item.hitTop <= my && my < item.hitBottom) found = i;
  }
  return found;
}

void MenuPick::FollowPointer() {
  const int hit = HitTest(mainWindow->lastInputX, mainWindow->lastInputY);
  if (hit == hover_) return;
  if (hit != kNoHover) PlaySystemSoundIfSet(menuSettings.menuOverVoice);
  if (hover_ != kNoHover) Draw(hover_, false);
  hover_ = hit;
  if (hover_ != kNoHover) Draw(hover_, true);
}

// The keys move the pointer onto the item before or after the hovered one,
// wrapping round; the window system reports the warp as a move.
void MenuPick::Navigate() {
  const int count = static_cast<int>(items_.size());
  if (count == 0 || !platform::IsForegroundWindow(mainWindow->window)) return;
  const bool back = KeyHeld(platform::VK_UP) || (rules_.leftRightKeys && KeyHeld(platform::VK_LEFT));
  const bool forward =
      !back && (KeyHeld(platform::VK_DOWN) || (rules_.leftRightKeys && KeyHeld(platform::VK_RIGHT)));
  if (!back && !forward) return;
  const uint32_t now = platform::TimeGetTime();
  if (!repeat_.Due(now)) return;
  repeat_.Arm(now);
  const MenuPickItem& target = items_[WrappedStep(hover_, back, count)];
  platform::SetCursorPos(mainWindow->window, target.x, target.y);
  platform::PostMessage(mainWindow->window, platform::WM_MOUSEMOVE, 0, platform::MakeLParam(target.x, target.y));
}

int MenuPick::Run() {
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) Draw(i, false);
  for (;;) {
    if (WaitMustEnd()) return -1;
    if (!mainWindow->PumpOneMessage()) {
      IdleWait(kIdleMs);
      continue;
    }
    if (resetRequested) return -1;
    const uint32_t dispatched = mainWindow->lastMessage;
    Navigate();
    if (dispatched == platform::WM_MOUSEMOVE) FollowPointer();
    if (dispatched == platform::WM_LBUTTONUP ||
        (dispatched == platform::WM_CHAR && mainWindow->lastInputX == kCarriageReturn)) {
      inputFlags.leftClicked = 0;
      if (hover_ != kNoHover && rules_.decide(hover_)) {
        const int chosen = hover_;
        Draw(chosen, false);
        return chosen;
      }
    }
    if (dispatched == platform::WM_RBUTTONUP || KeyHeld(platform::VK_ESCAPE)) {
      // The release is polled from the window system itself: no message is taken meanwhile.
      while (IsKeyDown(platform::VK_ESCAPE) && !WaitMustEnd()) IdleWait(1);
      inputFlags.rightClicked = 0;
      if (menuSettings.menuCancelVoice[0] != '\0') {
        if (hover_ != kNoHover) Draw(hover_, false);
        PlaySystemSound(menuSettings.menuCancelVoice, 0);
      }
      return -1;
    }
  }
}

}  // namespace

int32_t MenuTextColor() {
  const TextWindow& tw = textWindow;
  return (tw.textColorR & 0xFF) << 16 | (tw.textColorG & 0xFF) << 8 | (tw.textColorB & 0xFF);
}

int RunMenuPick(std::vector<MenuPickItem>& items, const MenuPickRules& rules) {
  MenuPick pick(items, rules);
  return pick.Run();
}
