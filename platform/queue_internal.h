// Core functions shared between the queue, the window records and the modal
// loops; not for engine code.
#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "platform/window_record.h"

namespace platform::core {

void EnqueueInput(const Message& message);
bool HasPendingMessages();
uint64_t MicrosUntilNextTimer(uint64_t fallback);
void ForgetWindowMessages(WindowHandle window);
// A window (of `filter`, or any) whose update region is not empty.
Window* WindowNeedingPaint(WindowHandle filter);
uint32_t NowMs();

}  // namespace platform::core
