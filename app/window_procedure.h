// The main window's procedure: input into the flags the waits read, the menu
// commands, the playback timer's ticks, painting and the shutdown order.
#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "platform/types.h"

platform::LResult MainWindowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);
