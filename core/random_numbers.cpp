// Linear congruential generator with the classic multiplier and increment;
// the high bits are returned because the low ones cycle quickly.
#include "core/random_numbers.h"

namespace {
uint32_t randomState = 1;
}

void SeedRandom(uint32_t seed) { randomState = seed; }

int32_t NextRandom() {
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}
