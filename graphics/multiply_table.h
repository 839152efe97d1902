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

// MulDiv255 in 16-bit arithmetic (for two bytes a * x + 1 + (a * x >> 8)
// stays below 65536), so loops of it vectorise in 16-bit lanes.
constexpr uint16_t MulDiv255In16Bits(uint16_t a, uint16_t x) {
  const uint16_t p = static_cast<uint16_t>(a * x);
  return static_cast<uint16_t>((p + 1 + (p >> 8)) >> 8);
}

inline uint8_t MultiplyByTable(int a, int x) { return multiplyTable[(a << 8) | x]; }
