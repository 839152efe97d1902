// Time: a wrapping millisecond clock, sleeping, and the local date. The
// headless backend runs these on a virtual clock.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the program started; wraps at 2^32.
uint32_t TimeGetTime();
uint32_t GetTickCount();
void Sleep(uint32_t milliseconds);

struct LocalDateTime {
  int year = 0;  // full year, e.g. 2026
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int dayOfWeek = 0;  // 0 = Sunday
};
LocalDateTime GetLocalDateTime();

}  // namespace platform
