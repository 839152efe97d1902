// Integer expressions and string concatenations at the script cursor. An
// expression has no terminator: it ends where an operand would follow an
// operand, so commands call a reader and then expect their separator.
#pragma once

#include <cstdint>
#include <string>

// Wrapping 32-bit arithmetic with + - * / and mod; the cursor is left on
// the first byte after the expression.
int32_t EvalNumExpr();
// String operands joined by '+'.
void ReadStringExpr(std::string& out);
