// The click wait the text engine stops at for '@' and '\' and the click
// strings. Here it is the plain wait (a left click, Enter, Space or the skip
// key ends it); the animated cursor, skip and auto mode and the system menu
// complete it in the same entry.
#pragma once

#include <cstdint>

// Waits until the player continues, or a reset, a load or the window's end
// takes over. clickWaitKind says which wait (1 line, 2 page); the wait is
// recorded in the transcript with the page shown so far.
void WaitForClickWithCursor();

// `!w` and `!d`: waits `ms` milliseconds; a clickable wait also ends on a
// click, Enter or Space, and the skip key ends either.
void WaitTimed(int32_t ms, bool clickable);
