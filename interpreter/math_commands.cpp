// Arithmetic on numeric variables: add (which also appends to a string
// variable), sub, mul, div, mod, inc, dec, rnd, rnd2, sin, cos and tan.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/error_captions.h"
#include "core/random_numbers.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"

namespace {

constexpr const char* kSubNeedsNumVar = FilledText<kFirstOperandNumVar, "sub">;
constexpr const char* kMulNeedsNumVar = FilledText<kFirstOperandNumVar, "mul">;
constexpr const char* kDivNeedsNumVar = FilledText<kFirstOperandNumVar, "div">;
constexpr const char* kModNeedsNumVar = FilledText<kFirstOperandNumVar, "mod">;
constexpr const char* kIncNeedsNumVar = FilledText<kOperandNumVar, "inc">;
constexpr const char* kDecNeedsNumVar = FilledText<kOperandNumVar, "dec">;
constexpr const char* kRndNeedsNumVar = FilledText<kFirstOperandNumVar, "rnd">;
constexpr const char* kRnd2NeedsNumVar = FilledText<kFirstOperandNumVar, "rnd2">;
constexpr const char* kSinNeedsNumVar = FilledText<kFirstOperandNumVar, "sin">;
constexpr const char* kCosNeedsNumVar = FilledText<kFirstOperandNumVar, "cos">;
constexpr const char* kTanNeedsNumVar = FilledText<kFirstOperandNumVar, "tan">;

// The degree factor scripts were written against; it is a little above pi/180.
constexpr double kRadiansPerDegree = 0.01745329277777778;

int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// A binary operation on %var and one number, stored with the bounds applied.
template <int32_t (*kOperation)(int32_t, int32_t)>
void ApplyToNumVar(const char* message) {
  int32_t operand;
  const int32_t target = ReadNumVarTargetAndOperand(kCaptionSyntaxError, message, &operand);
  StoreClamped(target, kOperation(numVars[target], operand));
}

int32_t Subtract(int32_t a, int32_t b) { return Wrap(int64_t{a} - b); }
int32_t Multiply(int32_t a, int32_t b) { return Wrap(int64_t{a} * b); }
// INT_MIN / -1 does not fit: it gives INT_MIN, and the remainder 0.
int32_t Divide(int32_t a, int32_t b) {
  if (b == 0) ReportError(kCaptionZeroDivideError, kDivideByZero);
  return Wrap(int64_t{a} / b);
}
int32_t Remainder(int32_t a, int32_t b) {
  if (b == 0) ReportError(kCaptionZeroDivideError, kModuloByZero);
  return Wrap(int64_t{a} % b);
}

// Out of line, so that adding to a number needs no frame for the text.
[[gnu::noinline]] void AddToStrVar() {
  int32_t target = ReadStrVarTarget(kCaptionSyntaxError, kAddNeedsVariable);
  ExpectComma();
  // Operands change no variable, so the tail may be read before the text is looked at.
  std::string scratch;
  const std::string_view tail = ReadStringExprView(scratch);
  CheckStringValueLength(std::strlen(strVars[target].c_str()) + tail.size());
  strVars[target].Append(tail.data(), tail.size());
}

void CommandAdd() {
  if (SkipBlanks() == '$') {
    AddToStrVar();
    return;
  }
  int32_t operand;
  const int32_t target = ReadNumVarTargetAndOperand(kCaptionSyntaxError, kAddNeedsVariable, &operand);
  StoreClamped(target, Wrap(int64_t{numVars[target]} + operand));
}

void CommandSub() { ApplyToNumVar<Subtract>(kSubNeedsNumVar); }
void CommandMul() { ApplyToNumVar<Multiply>(kMulNeedsNumVar); }
void CommandDiv() { ApplyToNumVar<Divide>(kDivNeedsNumVar); }
void CommandMod() { ApplyToNumVar<Remainder>(kModNeedsNumVar); }

void CommandInc() {
  int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kIncNeedsNumVar);
  StoreClamped(target, Wrap(int64_t{numVars[target]} + 1));
}

void CommandDec() {
  int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kDecNeedsNumVar);
  StoreClamped(target, Wrap(int64_t{numVars[target]} - 1));
}

// 0 .. range - 1; an empty range gives 0.
int32_t RandomBelow(int64_t range) { return range <= 0 ? 0 : static_cast<int32_t>(NextRandom() % range); }

void CommandRnd() {
  int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kRndNeedsNumVar);
  ExpectComma();
  StoreClamped(target, RandomBelow(EvalNumExpr()));
}

void CommandRnd2() {
  int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kRnd2NeedsNumVar);
  ExpectComma();
  int32_t low = EvalNumExpr();
  ExpectComma();
  int32_t high = EvalNumExpr();
  if (high < low) std::swap(low, high);
  StoreClamped(target, Wrap(low + int64_t{RandomBelow(int64_t{high} - low + 1)}));
}

// 1000 times the function of the angle, rounded half away from zero and
// saturated to 32 bits (tan near 90 degrees is far outside them).
int32_t ScaledTrig(double (*function)(double), int32_t degrees) {
  double scaled = function(degrees * kRadiansPerDegree) * 1000.0;
  scaled = scaled >= 0 ? scaled + 0.5 : scaled - 0.5;
  if (!(scaled > -2147483648.0)) return INT32_MIN;
  if (scaled >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(scaled);
}

template <double (*kFunction)(double)>
void ApplyTrig(const char* message) {
  int32_t target = ReadNumVarTarget(kCaptionSyntaxError, message);
  ExpectComma();
  StoreClamped(target, ScaledTrig(kFunction, EvalNumExpr()));
}

double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }
double Tangent(double x) { return std::tan(x); }

void CommandSin() { ApplyTrig<Sine>(kSinNeedsNumVar); }
void CommandCos() { ApplyTrig<Cosine>(kCosNeedsNumVar); }
void CommandTan() { ApplyTrig<Tangent>(kTanNeedsNumVar); }

const CommandBinding kMathCommands[] = {
    {"add", CommandAdd}, {"sub", CommandSub},   {"mul", CommandMul}, {"div", CommandDiv},
    {"mod", CommandMod}, {"inc", CommandInc},   {"dec", CommandDec}, {"rnd", CommandRnd},
    {"rnd2", CommandRnd2}, {"sin", CommandSin}, {"cos", CommandCos}, {"tan", CommandTan},
};

}  // namespace

extern const CommandBindings mathCommands = kMathCommands;
