// Integer expressions and string concatenations at the script cursor. An
// expression has no terminator: it ends where an operand would follow an
// operand, so commands call a reader and then expect their separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/operands.h"

// The longest string value a script can make, far beyond any game's text.
inline constexpr size_t kMaxStringValueBytes = size_t{64} << 20;
// A value of `length` bytes longer than that is a run-time error naming the
// running command.
void CheckStringValueLength(size_t length);

// a + b as script arithmetic adds: wrapping at 32 bits.
inline int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Wrapping 32-bit arithmetic with + - * / and mod; the cursor is left on
// the first byte after the expression.
// The readers behind EvalNumExpr and ReadNumberOperand.
int32_t EvalUnrememberedNumExpr();
int32_t ReadUnrememberedOperand();
// A remembered operand was a whole expression, so it needs no look at the
// operators; the rest are read and, when simple, remembered.
inline int32_t EvalNumExpr() {
  SkipBlanks();
  int32_t value;
  if (ReadRememberedOperand(&value)) return value;
  return EvalUnrememberedNumExpr();
}
// One operand, as ParseNumberArg reads it, through the remembered operands.
inline int32_t ReadNumberOperand() {
  SkipBlanks();
  int32_t value;
  if (ReadRememberedOperand(&value)) return value;
  return ReadUnrememberedOperand();
}
// String operands joined by '+'; a result past kMaxStringValueBytes is refused.
void ReadStringExpr(std::string& out);
// The same value, as a view of the variable or the script when the
// expression is one operand ReadStringOperandView takes, else of `scratch`,
// which then holds it. The view lasts until a string variable changes.
std::string_view ReadStringExprView(std::string& scratch);
