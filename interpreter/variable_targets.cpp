// Readers of the '%' and '$' targets that commands store into, shared by the
// variable, string, arithmetic, loop and trap commands.
#include "interpreter/variable_targets.h"

#include "interpreter/expressions.h"
#include "interpreter/operands.h"
#include "interpreter/report_error.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variables.h"

namespace {

// Inlined into each reader: the hot ones (add, mov, len ...) then make one call.
__attribute__((always_inline)) inline int32_t ReadTarget(char sigil, bool expression, const char* caption, const char* message) {
  if (SkipBlanks() != sigil) ReportError(caption, message);
  ++scriptPos;
  return CheckVariableNumber(expression ? EvalNumExpr() : ReadNumberOperand());
}

}  // namespace

int32_t ReadNumVarTarget(const char* caption, const char* message) {
  return ReadTarget('%', false, caption, message);
}

int32_t ReadStrVarTarget(const char* caption, const char* message) {
  return ReadTarget('$', false, caption, message);
}

int32_t ReadNumVarTargetExpr(const char* caption, const char* message) {
  return ReadTarget('%', true, caption, message);
}

int32_t ReadStrVarTargetExpr(const char* caption, const char* message) {
  return ReadTarget('$', true, caption, message);
}

