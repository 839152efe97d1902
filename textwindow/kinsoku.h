// Character sets of double-byte characters (the kinsoku tables, the click
// strings): membership compared two bytes at a time.
#pragma once

#include <cstddef>

// True when the pair (lead, trail) is one of the set's characters.
inline bool InCharSet(const char* set, const char* pair) {
  for (size_t i = 0; set[i] != '\0' && set[i + 1] != '\0'; i += 2) {
    if (set[i] == pair[0] && set[i + 1] == pair[1]) return true;
  }
  return false;
}
