// Integer expressions and string concatenations at the script cursor. An
// expression has no terminator: it ends where an operand would follow an
// operand, so commands call a reader and then expect their separator.
#pragma once

#include <cstdint>
#include <string>

// a + b as script arithmetic adds: wrapping at 32 bits.
inline int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Wrapping 32-bit arithmetic with + - * / and mod; the cursor is left on
// the first byte after the expression.
int32_t EvalNumExpr();
// String operands joined by '+'.
void ReadStringExpr(std::string& out);
