// winexec's wait: the launched program's report arrives as a message posted
// to the main window, which the pump hands to the window procedure. Nothing
// is run or opened before the player has said yes to it.
#include "app/plugin_launch.h"

#include <map>
#include <string>

#include "app/texts.h"
#include "core/main_window.h"
#include "media/music.h"
#include "platform/clock.h"
#include "platform/launch.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window.h"


namespace {

constexpr uint32_t kWaitPollMs = 10;

enum class Launch { Open, Run };

// A game from a stranger runs nothing without the player's yes: each
// distinct command line (or document) is asked about once, with No as the
// default, and the answer holds for the rest of the run.
bool PlayerAllows(Launch kind, std::string_view what) {
  static std::map<std::pair<Launch, std::string>, bool> answers;
  auto key = std::make_pair(kind, std::string(what));
  if (auto known = answers.find(key); known != answers.end()) return known->second;
  std::string text = std::string(kRunQuestion) + "\n" + key.second;
  platform::WindowHandle owner = mainWindow != nullptr ? mainWindow->window : nullptr;
  bool yes = platform::MessageBox(owner, text, kRunCaption,
                                  platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) ==
             platform::IDYES;
  answers.emplace(std::move(key), yes);
  return yes;
}

}  // namespace

void OpenWithShell(std::string_view fileOrAddress) {
  if (fileOrAddress.empty() || !PlayerAllows(Launch::Open, fileOrAddress)) return;
  platform::OpenWithDefaultHandler(fileOrAddress);
}

void RunProgram(std::string_view commandLine, int32_t wait) {
  musicPlayer.CloseCdDevice();
  musicPlayer.StopMciWave();
  // A refused program counts as one that could not start: the wait ends.
  if (!PlayerAllows(Launch::Run, commandLine)) return;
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
