// The call stack shared by gosub, user commands, loops and the text hook:
// 1000 int32 entries (a loop frame takes four).
#pragma once

#include <cstdint>

inline constexpr int32_t kCallStackCapacity = 1000;

extern int32_t callStack[kCallStackCapacity];
extern int32_t callStackDepth;
