// The call stack shared by gosub, user commands, loops and the text hook:
// 1000 int32 entries (a loop frame takes four).
#pragma once

#include <cstdint>

inline constexpr int32_t kCallStackCapacity = 1000;

struct CallStack {
  int32_t entries[kCallStackCapacity] = {};
  int32_t depth = 0;  // entries in use, from the bottom
};

extern CallStack callStack;
