// Positions worked out in 64 bits and kept or drawn at in 32: a value that
// does not fit lands far outside any screen, so nothing of it is ever seen.
#pragma once

#include <algorithm>
#include <cstdint>

inline int NarrowPosition(int64_t v) {
  constexpr int64_t kFar = int64_t{1} << 30;
  return static_cast<int>(std::clamp(v, -kFar, kFar));
}
