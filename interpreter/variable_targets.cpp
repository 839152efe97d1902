// Readers of the '%' and '$' targets that commands store into, shared by the
// variable, string, arithmetic, loop and trap commands.
#include "interpreter/variable_targets.h"

#include "core/report_error.h"
#include "interpreter/expressions.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variables.h"

namespace {

// Inlined into each reader: the hot ones (add, mov, len ...) then make one call.
__attribute__((always_inline)) inline int32_t ReadTarget(char sigil, bool expression, const char* caption, const char* message) {
  if (SkipBlanks() != sigil) ReportError(caption, message);
  ++scriptPos;
  return CheckVariableNumber(expression ? EvalNumExpr() : ReadNumberOperand());
}

// `%n,operand` by script position: a literal target number and a remembered
// operand read the same way every time, so the target, the operand and where
// it ends are kept, and only the operand's variable is read again.
struct TargetOperandSite {
  int32_t at = -1;
  uint32_t epoch = 0;
  int32_t behind = 0;
  int32_t target = 0;
  SimpleOperand operand;
};
constexpr int32_t kTargetOperandSites = 2048;
TargetOperandSite targetOperandSites[kTargetOperandSites];

// Out of line, so that the kept site needs no stack frame of its own.
[[gnu::noinline]] int32_t ReadAndLearnTargetAndOperand(TargetOperandSite& site, const char* caption,
                                                       const char* message, int32_t* operand) {
  const int32_t at = scriptPos;
  const int32_t target = ReadNumVarTarget(caption, message);
  const int32_t targetEnd = scriptPos;
  ExpectComma();
  const int32_t operandAt = scriptPos;
  *operand = EvalNumExpr();
  SimpleOperand number, value;
  if (RememberedOperandBetween(at + 1, targetEnd, &number) && !number.variable &&
      RememberedOperandBetween(operandAt, scriptPos, &value)) {
    site = {at, scriptCacheEpoch, scriptPos, target, value};
  }
  return target;
}

}  // namespace

int32_t ReadNumVarTargetAndOperand(const char* caption, const char* message, int32_t* operand) {
  SkipBlanks();
  const int32_t at = scriptPos;
  TargetOperandSite& site = targetOperandSites[at & (kTargetOperandSites - 1)];
  if (site.at != at || site.epoch != scriptCacheEpoch || !RememberedOperandsUsable()) {
    return ReadAndLearnTargetAndOperand(site, caption, message, operand);
  }
  scriptPos = site.behind;
  *operand = site.operand.Value();
  return site.target;
}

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

