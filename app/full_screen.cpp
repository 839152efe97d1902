// Full screen here is a scaled, letterboxed borderless window over the
// display; the retry rules are those of a display-mode change, which can fail.
#include "app/full_screen.h"

#include "app/menu_bar.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "media/movies.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

// The frame bits are taken off on entering and put back on leaving. Masking them keeps the
// window's other style bits as they were.
constexpr uint32_t kFramedStyle = platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX;
// The leave loop gives up on the tenth failed switch and sleeps only after failures one to nine,
// so it waits at most 9 × 5 = 45 ms.
constexpr int kLeaveAttempts = 10;
constexpr uint32_t kLeaveRetryMs = 5;

// Tells the waits where the pointer is after the switch.
void PostPointerNudge(platform::WindowHandle window) {
  // The message is posted rather than handled here, so the message loop sees it only after the
  // switch has finished.
  platform::PostMessage(window, platform::WM_MOUSEMOVE, 0, 0x10000);
}

}  // namespace

void ShowFullScreenMenuBar(platform::WindowHandle window, bool show) {
  // The flag is the inverse of `show`, and it is set even when AttachMenuBar refuses to attach a
  // deleted bar.
  inputFlags.menuBarHidden = show ? 0 : 1;
  AttachMenuBar(show);
  // Attaching or removing the bar changes the client area. The whole area is invalidated without
  // erasing, then painted at once.
  platform::InvalidateRect(window, nullptr, false);
  platform::UpdateWindow(window);
}

void EnterFullScreen(platform::WindowHandle window) {
  // The marks are set before the early return, so picking the command again while already full
  // screen only refreshes them.
  CheckMenuCommand(kWindowedCommand, false);
  CheckMenuCommand(kFullScreenCommand, true);
  if (mainWindow->fullScreen == 1) return;
  platform::UpdateWindow(window);
  if (inputFlags.directShowMovieActive) PauseMovie();
  // The flag stays at 1 for the whole switch and is cleared again on both ways out below.
  inputFlags.displaySwitching = 1;
  // The second call runs only when the first one fails, so there are at most two attempts.
  if (!platform::SetFullscreen(window, true) && !platform::SetFullscreen(window, true)) {
    inputFlags.displaySwitching = 0;
    return;
  }
  if (!inputFlags.menuBarDeleted) {
    AttachMenuBar(false);
    platform::UpdateWindow(window);
  }
  // Full screen is recorded only after the display switch has succeeded.
  mainWindow->fullScreen = 1;
  inputFlags.menuBarHidden = 1;
  platform::SetWindowStyle(window, platform::GetWindowStyle(window) & ~kFramedStyle);
  platform::SetTopmost(window, true);
  platform::InvalidateRect(window, nullptr, false);
  platform::UpdateWindow(window);
  PostPointerNudge(window);
  if (inputFlags.directShowMovieActive) ResumeMovie();
  inputFlags.displaySwitching = 0;
}

void LeaveFullScreen(platform::WindowHandle window) {
  if (!inputFlags.menuBarDeleted && inputFlags.menuBarHidden) ShowFullScreenMenuBar(window, true);
  CheckMenuCommand(kFullScreenCommand, false);
  CheckMenuCommand(kWindowedCommand, true);
  platform::UpdateWindow(window);
  // The bar and marks above are restored even when the window is already windowed. Only the
  // display switch is skipped.
  if (mainWindow->fullScreen == 0) return;
  if (inputFlags.directShowMovieActive) PauseMovie();
  mainWindow->fullScreen = 0;
  inputFlags.displaySwitching = 1;
  int attempt = 0;
  while (!platform::SetFullscreen(window, false)) {
    if (++attempt == kLeaveAttempts) {
      inputFlags.displaySwitching = 0;
      return;
    }
    platform::Sleep(kLeaveRetryMs);
  }
  platform::UpdateWindow(window);
  platform::SetTopmost(window, false);
  platform::InvalidateRect(window, nullptr, false);
  platform::SetWindowStyle(window, platform::GetWindowStyle(window) | kFramedStyle);
  platform::UpdateWindow(window);
  // The frame is put back before centring, so the centring uses the framed size.
  platform::CenterWindow(window);
  PostPointerNudge(window);
  if (inputFlags.directShowMovieActive) ResumeMovie();
  inputFlags.displaySwitching = 0;
}
