// The 256 x 256 product table every blend goes through: entry [a * 256 + x] is
// a * x / 255 with the fraction dropped. Vector kernels use the exact integer form.
#pragma once

#include <cstdint>

extern uint8_t multiplyTable[65536];

// Fills multiplyTable; called once before the program entry.
void BuildMultiplyTable();

// a * x / 255 truncated, without a division: exact for every product up to
// 255 * 255, so kernels using it match the table bit for bit.
constexpr uint32_t MulDiv255(uint32_t a, uint32_t x) {
  const uint32_t p = a * x;
  return (p + 1 + (p >> 8)) >> 8;
}

inline uint8_t MultiplyByTable(int a, int x) { return multiplyTable[(a << 8) | x]; }
