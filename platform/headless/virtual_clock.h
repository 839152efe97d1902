// The headless backend's virtual clock: an atomic microsecond count that the
// window thread moves, never past a moment a worker thread still holds.
#pragma once

#include <cstdint>

namespace platform::headless {

void ResetVirtualClock(uint64_t startMicros, bool realtime);
// Safe from any thread.
uint64_t VirtualNow();
// Window thread: moves the clock to `untilMicros`, waking sleeping workers at
// their times and waiting (in real time) while any worker is busy. With
// `stopOnPost` it returns early once something was posted since the last
// look at the queue.
void AdvanceVirtualClock(uint64_t untilMicros, bool stopOnPost);
// A poll's small step, taken once no worker is busy.
void NudgeVirtualClock(uint64_t micros);
// Ends a wait of AdvanceVirtualClock that stops on posts (thread-safe).
void WakeVirtualClock();

}  // namespace platform::headless
