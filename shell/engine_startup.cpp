// The engine's start-up on the created main window: show it after the pause
// and start the 30 ms playback timer, then keep the message pump running.
#include "platform/clock.h"
#include "platform/window.h"
#include "shell/main_window.h"

namespace {
constexpr uintptr_t kPlaybackTimer = 1;
constexpr uint32_t kPlaybackTimerMs = 30;
}  // namespace

void MainWindow::RunEngine() {
  platform::ShowWindow(window, showCommand);
  platform::UpdateWindow(window);
  platform::Sleep(500);
  platform::SetTimer(window, kPlaybackTimer, kPlaybackTimerMs);
  for (;;) PumpMessageOrSleep();
}
