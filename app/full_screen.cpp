// Full screen here is a scaled, letterboxed borderless window over the
// display; the retry rules are those of a display-mode change, which can fail.
#include "app/full_screen.h"

#include "core/input_flags.h"
#include "core/main_window.h"
#include "core/shell_seams.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

constexpr uint32_t kFramedStyle = platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX;
constexpr int kLeaveAttempts = 10;
constexpr uint32_t kLeaveRetryMs = 5;

// Tells the waits where the pointer is after the switch.
void PostPointerNudge(platform::WindowHandle window) {
  platform::PostMessage(window, platform::WM_MOUSEMOVE, 0, 0x10000);
}

}  // namespace

void ShowFullScreenMenuBar(platform::WindowHandle window, bool show) {
  menuBarHidden = show ? 0 : 1;
  shellSeams.attachMenuBar(show);
  platform::InvalidateRect(window, nullptr, false);
  platform::UpdateWindow(window);
}

void EnterFullScreen(platform::WindowHandle window) {
  shellSeams.checkMenuItem(kWindowedCommand, false);
  shellSeams.checkMenuItem(kFullScreenCommand, true);
  if (mainWindow->fullScreen == 1) return;
  platform::UpdateWindow(window);
  if (directShowMovieActive) shellSeams.pauseMovie();
  displaySwitching = 1;
  if (!platform::SetFullscreen(window, true) && !platform::SetFullscreen(window, true)) {
    displaySwitching = 0;
    return;
  }
  if (!menuBarDeleted) {
    shellSeams.attachMenuBar(false);
    platform::UpdateWindow(window);
  }
  mainWindow->fullScreen = 1;
  menuBarHidden = 1;
  platform::SetWindowStyle(window, platform::GetWindowStyle(window) & ~kFramedStyle);
  platform::SetTopmost(window, true);
  platform::InvalidateRect(window, nullptr, false);
  platform::UpdateWindow(window);
  PostPointerNudge(window);
  if (directShowMovieActive) shellSeams.resumeMovie();
  displaySwitching = 0;
}

void LeaveFullScreen(platform::WindowHandle window) {
  if (!menuBarDeleted && menuBarHidden) ShowFullScreenMenuBar(window, true);
  shellSeams.checkMenuItem(kFullScreenCommand, false);
  shellSeams.checkMenuItem(kWindowedCommand, true);
  platform::UpdateWindow(window);
  if (mainWindow->fullScreen == 0) return;
  if (directShowMovieActive) shellSeams.pauseMovie();
  mainWindow->fullScreen = 0;
  displaySwitching = 1;
  int attempt = 0;
  while (!platform::SetFullscreen(window, false)) {
    if (++attempt == kLeaveAttempts) {
      displaySwitching = 0;
      return;
    }
    platform::Sleep(kLeaveRetryMs);
  }
  platform::UpdateWindow(window);
  platform::SetTopmost(window, false);
  platform::InvalidateRect(window, nullptr, false);
  platform::SetWindowStyle(window, platform::GetWindowStyle(window) | kFramedStyle);
  platform::UpdateWindow(window);
  platform::CenterWindow(window);
  PostPointerNudge(window);
  if (directShowMovieActive) shellSeams.resumeMovie();
  displaySwitching = 0;
}
