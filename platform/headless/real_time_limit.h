// The headless run's bound in real time: a watchdog thread that ends a run
// even when the engine never reaches a wait (a script looping without one).
#pragma once

#include <cstdint>

namespace platform::headless {

// Starts the watchdog; the run ends `limitMs` real milliseconds from now.
void StartRealTimeLimit(uint64_t limitMs);
// Window thread: true once the real-time limit has passed (the run then ends
// there, with its exit-time files).
bool RealTimeLimitPassed();
// The line on standard error that names the limit which ends the run
// ("time" and --max-ms, or "real-time" and --max-real-ms); only the first
// call writes it and returns true.
bool ReportLimitReached(const char* limit, const char* option, uint64_t limitMs);

}  // namespace platform::headless
