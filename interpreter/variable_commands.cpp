// Assignment (mov, mov3..mov10, movl) and the define block's declarations:
// arrays, intlimit bounds, numeric and string aliases.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_captions.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"

namespace {

// When this is reported, the count of the mov variant fills the %d.
constexpr const char* kMovNNeedsNumVar = FilledText<kFirstOperandNumVar, "mov%d">;

// The sigil picks the store: '%' uses the cached target-and-operand reader and the intlimit clamp,
// '$' copies a string expression by pointer and length, and '?' writes an array element.
void CommandMov() {
  int c = SkipBlanks();
  if (c == '%') {
    int32_t value;
    const int32_t target = ReadNumVarTargetAndOperand(kCaptionSyntaxError, kMovNeedsVariable, &value);
    StoreClamped(target, value);
  } else if (c == '$') {
    int32_t target = ReadStrVarTarget(kCaptionSyntaxError, kMovNeedsVariable);
    ExpectComma();
    std::string scratch;
    const std::string_view value = ReadStringExprView(scratch);
    strVars[target].Assign(value.data(), value.size());
  } else if (c == '?') {
    ++scriptPos;
    int32_t number;
    ArrayIndexList indices;
    ParseArrayRef(&number, &indices, kArrayRefElement);
    ExpectComma();
    SetArrayElement(number, indices, EvalNumExpr());  // array elements have no bounds
  } else {
    ReportError(kCaptionSyntaxError, kMovNeedsVariable);
  }
}

// Each value is stored as soon as it is read, so later values see earlier ones.
template <int kCount>
void CommandMovN() {
  // Example: mov3 %10,1,2,3 sets %10=1, %11=2 and %12=3. A target past the table is reported by
  // CheckVariableNumber.
  if (SkipBlanks() != '%') ReportErrorFormat(kCaptionSyntaxError, kMovNNeedsNumVar, kCount);
  ++scriptPos;
  int32_t first = ParseNumberArg();
  for (int32_t i = 0; i < kCount; ++i) {
    ExpectComma();
    int32_t value = EvalNumExpr();
    numVars[CheckVariableNumber(WrappingAdd(first, i))] = value;
  }
  // The clamp runs once after all stores, so an expression that reads an earlier target sees its
  // unclamped value.
  ClampAllNumVars();
}

void CommandMovl() {
  if (SkipBlanks() != '?') ReportError(kCaptionError, kMovlNeedsArray);
  ++scriptPos;
  int32_t number;
  ArrayIndexList leading;
  ParseArrayRef(&number, &leading, kArrayRefRow);
  ArrayVar* array = FindArrayVar(number);  // ParseArrayRef refused an undeclared one
  // One value is taken per element of the last dimension. After dim ?0[2][4], movl ?0[1],... needs
  // five values and fills ?0[1][0] to ?0[1][4]. All values are read before any is stored.
  int32_t count = array->maxIndex[array->dimCount - 1] + 1;
  std::vector<int32_t> values(static_cast<size_t>(count));
  for (int32_t& value : values) {
    ExpectComma();
    value = EvalNumExpr();
  }
  array->FillArrayVarLastDim(leading, values.data());
}

// dim takes maxima, not sizes: dim ?3[9] makes ten elements, 0 to 9. DeclareArray refuses a number
// that is already declared.
void CommandDim() {
  if (SkipBlanks() != '?') ReportError(kCaptionError, kDimNeedsArray);
  ++scriptPos;
  int32_t number;
  ArrayIndexList maxima;
  ParseArrayRef(&number, &maxima, kArrayRefDeclare);
  DeclareArray(number, maxima);
}

void CommandIntlimit() {
  // The variable number is checked, but the bounds are stored as given.
  int32_t number = CheckVariableNumber(EvalNumExpr());
  ExpectComma();
  int32_t lower = EvalNumExpr();
  ExpectComma();
  int32_t upper = EvalNumExpr();
  SetIntLimit(number, lower, upper);
}

void CommandNumalias() {
  char name[256];
  ReadCommandName(name);
  ExpectComma();
  int32_t value = EvalNumExpr();
  // Both checks run after the value is read and give this command's own messages before
  // AddNumAlias's check.
  if (numAliasCount >= kAliasCapacity) ReportError(kCaptionError, kTooManyNumAliases);
  if (FindNumAlias(name) != nullptr) ReportErrorFormat(kCaptionError, kDuplicateNumAlias, name);
  AddNumAlias(name, value);
}

void CommandStralias() {
  char name[256];
  ReadCommandName(name);
  ExpectComma();
  std::string value;
  ReadStringExpr(value);
  // Same order as numalias, with the string value read first.
  if (strAliasCount >= kAliasCapacity) ReportError(kCaptionError, kTooManyStrAliases);
  if (FindStrAlias(name) != nullptr) ReportErrorFormat(kCaptionError, kDuplicateStrAlias, name);
  AddStrAlias(name, value.c_str());
}

const CommandBinding kVariableCommands[] = {
    {"mov", CommandMov},           {"mov3", CommandMovN<3>},     {"mov4", CommandMovN<4>},
    {"mov5", CommandMovN<5>},      {"mov6", CommandMovN<6>},     {"mov7", CommandMovN<7>},
    {"mov8", CommandMovN<8>},      {"mov9", CommandMovN<9>},     {"mov10", CommandMovN<10>},
    {"movl", CommandMovl},         {"dim", CommandDim},          {"intlimit", CommandIntlimit},
    {"numalias", CommandNumalias}, {"stralias", CommandStralias},
};

}  // namespace

extern const CommandBindings variableCommands = kVariableCommands;
