// The click and timer traps, the click-result variable and the stopwatch.
#pragma once

#include <cstdint>

// resettimer's base on the millisecond clock; gettimer measures from it.
extern uint32_t resetTimerBase;
