// The engine's one random number generator: a 32-bit linear congruential
// generator of the classic C library form, RAND_MAX 32767, shared by every
// command and effect that draws random numbers.
#pragma once

#include <cstdint>

constexpr int32_t kRandomMax = 32767;

void SeedRandom(uint32_t seed);
// 0..kRandomMax.
int32_t NextRandom();
