// winexec's wait: the launched program's report arrives as a message posted
// to the main window, which the pump hands to the window procedure.
#include "shell/plugin_launch.h"

#include "platform/clock.h"
#include "platform/launch.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/main_window.h"

void (*winexecStopAudio)() = nullptr;

namespace {

constexpr uint32_t kWaitPollMs = 10;

}  // namespace

void OpenWithShell(std::string_view fileOrAddress) { platform::OpenWithDefaultHandler(fileOrAddress); }

void RunProgram(std::string_view commandLine, int32_t wait) {
  if (winexecStopAudio != nullptr) winexecStopAudio();
  platform::WindowHandle window = mainWindow != nullptr ? mainWindow->window : nullptr;
  if (wait == 0 || window == nullptr) {
    platform::LaunchProgram(commandLine, nullptr);
    return;
  }
  bool started = platform::LaunchProgram(
      commandLine, [window](uint32_t message) { platform::PostMessage(window, message, 0, 0); });
  if (!started) return;
  for (;;) {
    if (mainWindow->PumpMessageAfterSleep()) {
      if (mainWindow->lastMessage == kWinexecGoOn) return;
      if (mainWindow->lastMessage == kWinexecEnd) {
        platform::DestroyWindow(mainWindow->window);
        return;
      }
    }
    platform::Sleep(kWaitPollMs);
  }
}
