// The plain click wait: one transcript line for the stop, then messages are
// pumped (the window procedure sets leftClicked) until the player continues.
#include "textwindow/click_wait.h"

#include <string>

#include "interpreter/interpreter_loop.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/transcript.h"
#include "shell/input_flags.h"
#include "shell/main_window.h"
#include "textwindow/lookback_viewer.h"
#include "textwindow/text_window.h"

namespace {

void RecordStop() {
  std::string text = platform::Cp932ToUtf8(textWindow.shownPageText);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  platform::RecordWaitTranscript(textWindow.clickWaitKind == 2 ? "page" : "click", text);
}

bool WaitEnds() {
  return leftClicked || skipMode || IsSkipKeyDown() || quitNow || resetPending || resetRequested ||
         quitRequested || textWindow.gameLoaded || textWindow.returnedFromGosub;
}

}  // namespace

void WaitForClickWithCursor() {
  RecordStop();
  leftClicked = 0;
  while (!WaitEnds()) {
    // A turn of the wheel away from the player opens the lookback.
    if (mainWindow->PumpMessageOrSleep()) OpenLookbackOnWheelUp();
  }
  leftClicked = 0;
}

void WaitTimed(int32_t ms, bool clickable) {
  if (ms <= 0) return;
  const uint32_t start = platform::GetTickCount();
  leftClicked = 0;
  // The elapsed time, so the wait also ends across the clock's wrap.
  while (platform::GetTickCount() - start < static_cast<uint32_t>(ms)) {
    if ((clickable && leftClicked) || skipMode || IsSkipKeyDown() || quitNow || resetPending) break;
    mainWindow->PumpMessageOrSleep();
  }
  leftClicked = 0;
}
