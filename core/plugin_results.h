// The last result of a plug-in or of another operation that reports one,
// read back by scripts with `getret`.
#pragma once

#include <cstdint>

inline constexpr int kGetretStringSize = 256;

extern int32_t getretValue;
extern char getretString[kGetretStringSize];
