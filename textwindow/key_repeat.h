// The pace of arrow-key stepping through choices, menu entries and buttons:
// one step when a key goes down, then one per 125 ms while it is held.
#pragma once

#include <cstdint>

class KeyRepeat {
 public:
  static constexpr uint32_t kIntervalMs = 125;

  // Whether a step may be taken at `now`; compared as a signed distance so
  // that the pace survives the clock's wrap.
  bool Due(uint32_t now) const { return !armed_ || static_cast<int32_t>(now - deadline_) >= 0; }
  // A step was taken at `now`: the next one waits an interval.
  void Arm(uint32_t now) {
    armed_ = true;
    deadline_ = now + kIntervalMs;
  }
  // The key was let go or another taken: its first step comes at once.
  void Reset() { armed_ = false; }

 private:
  bool armed_ = false;
  uint32_t deadline_ = 0;
};

// The index one step back or forward from `hover` in a list of `count`,
// wrapping round (back from none, -1, is the last).
inline int WrappedStep(int hover, bool back, int count) {
  const int k = back ? hover - 1 : hover + 1;
  return k < 0 ? count - 1 : k >= count ? 0 : k;
}
