// The one modal loop that message boxes, dialogs and the menu pause share:
// the owner is disabled and its input dropped, timers, paints and posts go on.
#pragma once

#include <functional>

#include "platform/types.h"

namespace platform {

enum class ModalMessages {
  All,              // every message is dispatched (input to disabled windows dropped)
  TimersAndPaints,  // only WM_TIMER and WM_PAINT; the rest waits in the queue
};

// Runs until `done` returns true; `done` is tested after every dispatched
// message, so a handler that keeps the queue busy cannot keep the loop open.
// A null owner is left enabled. A WM_QUIT met on the way is posted again
// afterwards. Blocks in the platform wait between messages (no polling).
void RunModalLoop(WindowHandle owner, const std::function<bool()>& done,
                  ModalMessages messages = ModalMessages::All);

}  // namespace platform
