// The variable operands of commands: a '%' or '$' followed by a variable
// number, with the command's own message when the sigil is missing.
#pragma once

#include <cstdint>

#include "interpreter/variables.h"

// Reads '%' and a variable number; without the '%' reports (caption, message).
int32_t ReadNumVarTarget(const char* caption, const char* message);
// Reads '$' and a variable number; without the '$' reports (caption, message).
int32_t ReadStrVarTarget(const char* caption, const char* message);
// The same with the number read as a whole expression (commands whose
// target number is an expression: date, time, getversion, getreg).
int32_t ReadNumVarTargetExpr(const char* caption, const char* message);
int32_t ReadStrVarTargetExpr(const char* caption, const char* message);
// ReadNumVarTarget, ExpectComma and EvalNumExpr in a row: the common
// `%n,operand` of add, sub, mov and the like. The operand's value goes to
// *operand, the target number is returned.
int32_t ReadNumVarTargetAndOperand(const char* caption, const char* message, int32_t* operand);
// Stores into a numeric variable and applies the intlimit bounds.
inline void StoreClamped(int32_t number, int32_t value) {
  variables.numVars[number] = value;
  ClampAllNumVars();
}
