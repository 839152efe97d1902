// ParseNumberArg, ParseStringArg, ParseLabelArg and ParseArrayRef, with the
// variable-access lines they add to the debug window.
#include "interpreter/operands.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/error_captions.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/string_log.h"
#include "interpreter/texts.h"

namespace {

// A literal may hold at most this many bytes; the check runs before each byte is appended, so
// exactly 2046 bytes is still accepted.
constexpr int kMaxLiteralLength = 2046;
// The eighteenth digit is accepted and a nineteenth is an error; the digit buffer needs one more
// byte for the terminator.
constexpr int kMaxDigits = 18;
constexpr size_t kMaxLabelLength = 255;
// Each reader that can recurse holds one for its whole call, so operandNesting is the depth of
// operand reads in progress and the constructor reports once it passes kMaxOperandNesting.
class NestingGuard {
 public:
  NestingGuard() {
    if (++operandNesting > kMaxOperandNesting) ReportError(kCaptionError, kNestingTooDeep);
  }
  ~NestingGuard() { --operandNesting; }
};

void AppendDebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 512-byte line, so vsnprintf cuts longer output short before it reaches the debug
// window.
void AppendDebugLine(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  interpreterSeams.appendDebugLine(line);
}

inline bool DebugWindowOn() { return *interpreterSeams.debugMode != 0; }
inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// An optional sign, then digits gathered in uint32_t, so the value wraps modulo 2^32. For "-5",
// value is 5 and 0u - 5 casts back to -5. A sign with no digits gives 0.
int32_t ReadLiteralNumber() {
  bool negative = false;
  if (CurrentScriptByte() == '-' || CurrentScriptByte() == '+') {
    negative = CurrentScriptByte() == '-';
    ++scriptPos;
  }
  char digits[kMaxDigits + 1];
  int length = 0;
  uint32_t value = 0;
  while (IsDigit(CurrentScriptByte())) {
    // The digits buffer exists only to show the rejected number in the error message.
    if (length == kMaxDigits) {
      digits[length] = '\0';
      ReportErrorFormat(kCaptionSyntaxError, kNumberTooLong, digits);
    }
    digits[length++] = static_cast<char>(CurrentScriptByte());
    value = value * 10 + (CurrentScriptByte() - '0');
    ++scriptPos;
  }
  SkipBlanks();
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// There are no escapes: every byte up to the next '"' belongs to the literal.
void ReadStringLiteral(std::string& out) {
  ++scriptPos;  // the opening quote
  out.clear();
  for (;;) {
    unsigned char c = CurrentScriptByte();
    if (c == '"') {
      ++scriptPos;
      break;
    }
    // The script's end closes an unfinished literal; the loop then meets the end.
    if (c == '\0') break;
    if (c == '\n') ReportError(kCaptionSyntaxError, kNewlineInString);
    if (static_cast<int>(out.size()) == kMaxLiteralLength) {
      ReportErrorFormat(kCaptionSyntaxError, kStringTooLong, out.c_str());
    }
    out.push_back(static_cast<char>(c));
    ++scriptPos;
  }
  SkipBlanks();
}

// String literals by script position: the bytes between the quotes read the
// same way every time, so their length and where the operand ends are kept
// and the bytes are copied from the script. Direct-mapped, as the others.
struct LiteralSite {
  int32_t at = -1;
  int32_t behind = 0;
  uint32_t epoch = 0;
  int32_t length = 0;
};
constexpr int32_t kLiteralSites = 1024;
LiteralSite literalSites[kLiteralSites];

// A remembered literal is copied straight from the script buffer, starting behind the opening
// quote, and the cursor jumps to where that operand ended.
void ReadStringLiteralAtCursor(std::string& out) {
  const int32_t at = scriptPos;
  LiteralSite& site = literalSites[at & (kLiteralSites - 1)];
  if (site.at == at && site.epoch == scriptCacheEpoch) {
    out.assign(scriptBuffer + at + 1, static_cast<size_t>(site.length));
    scriptPos = site.behind;
    return;
  }
  ReadStringLiteral(out);
  // Only a closed literal: an open one ends at the script's end, which stops the run.
  const int32_t length = static_cast<int32_t>(out.size());
  // No '"' can occur inside a literal, so the byte after its content is '"' only when the closing
  // quote was found; an unfinished literal shows '\0' there and is not remembered.
  if (ScriptByte(at + 1 + length) == '"') site = {at, scriptPos, scriptCacheEpoch, length};
}

// Both operands A and B are read; the condition picks one.
void ChooseOperand(bool first, std::string& out) {
  std::string a, b;
  ParseStringArg(a);
  ParseStringArg(b);
  out = first ? std::move(a) : std::move(b);
}

}  // namespace

int operandNesting = 0;
OperandSite operandSites[kOperandSites];

// Skipped while the debug window is open, because the remembered path adds no debug line.
void RememberSimpleOperand(int32_t at, int32_t value) {
  if (DebugWindowOn()) return;
  int32_t p = at;
  const bool variable = ScriptByte(p) == '%';
  if (variable) ++p;
  // Only an operand that starts with a digit, directly or after '%', followed by nothing but
  // blanks up to the cursor qualifies. "%12 " qualifies, while "-5" and "%12+1" do not.
  if (!IsDigit(ScriptByte(p))) return;
  uint32_t number = 0;
  for (; IsDigit(ScriptByte(p)); ++p) number = number * 10 + (ScriptByte(p) - '0');
  for (; p < scriptPos; ++p) {
    if (ScriptByte(p) != ' ' && ScriptByte(p) != '\t') return;
  }
  // For a variable the slot keeps its number, not its value, so every later read sees the
  // variable's current value. The slot is chosen by the low 12 bits of `at`, and a later operand
  // overwrites it.
  operandSites[at & (kOperandSites - 1)] = {at, scriptPos, scriptCacheEpoch,
                                             variable ? static_cast<int32_t>(number) : value, variable};
}

int32_t ParseNumberArg() {
  NestingGuard guard;
  int c = SkipBlanks();
  if (c == '?') {
    ++scriptPos;
    int32_t number;
    ArrayIndexList indices;
    ParseArrayRef(&number, &indices, kArrayRefElement);
    int32_t value = ReadArrayElement(number, indices);
    if (DebugWindowOn()) AppendDebugLine(kArrayAccessLine, number, value);
    return value;
  }
  if (c == '%') {
    ++scriptPos;
    // The variable number is itself a full numeric operand, so %%3 reads the variable whose number
    // is held in %3.
    int32_t number = ParseNumberArg();
    SkipBlanks();
    int32_t value = numVars[CheckVariableNumber(number)];
    if (DebugWindowOn()) AppendDebugLine(kNumVarAccessLine, number, value);
    return value;
  }
  if (c == '[') {
    ++scriptPos;
    int32_t value = EvalNumExpr();
    if (CurrentScriptByte() != ']') ReportError(kCaptionError, kBadBracketNumber);
    ++scriptPos;
    if (DebugWindowOn()) AppendDebugLine(kBracketValueLine, value);
    return value;
  }
  // Literal numbers add no debug line.
  if (IsDigit(c) || c == '+' || c == '-') return ReadLiteralNumber();

  char name[256];
  ReadCommandName(name);
  // An empty name skips the alias lookup and falls through to the "number expected" error.
  const int32_t* alias = name[0] != '\0' ? FindNumAlias(name) : nullptr;
  if (alias == nullptr) ReportError(kCaptionSyntaxError, kNumberExpected);
  if (DebugWindowOn()) AppendDebugLine(kAliasAccessLine, name, *alias);
  return *alias;
}

bool ReadStringOperandView(std::string_view* view) {
  const int c = SkipBlanks();
  // While the debug window is open, every operand goes through ParseStringArg so that its debug
  // line is written.
  if ((c != '$' && c != '"') || DebugWindowOn()) return false;
  const int32_t at = scriptPos;
  if (c == '"') {
    const LiteralSite& site = literalSites[at & (kLiteralSites - 1)];
    // Only a literal that ReadStringLiteralAtCursor has already remembered at this place yields a
    // view; otherwise the cursor has moved past leading blanks only.
    if (site.at != at || site.epoch != scriptCacheEpoch) return false;
    NestingGuard guard;
    *view = std::string_view(scriptBuffer + at + 1, static_cast<size_t>(site.length));
    scriptPos = site.behind;
    return true;
  }
  NestingGuard guard;
  ++scriptPos;
  const int32_t number = ReadNumberOperand();
  SkipBlanks();
  *view = strVars[CheckVariableNumber(number)].c_str();
  return true;
}

void ParseStringArg(std::string& out) {
  NestingGuard guard;
  int c = SkipBlanks();
  // (file) A B: A when the file name is in the file log, otherwise B.
  if (c == '(') {
    ++scriptPos;
    std::string file;
    ParseStringArg(file);
    if (CurrentScriptByte() != ')') ReportError(kCaptionError, kBadFileCondition);
    ++scriptPos;
    ChooseOperand(HasStringLogEntry(fileLog, file.c_str()) != 0, out);
    return;
  }
  // [*label] A B: A when the label is in the label log, otherwise B.
  if (c == '[') {
    ++scriptPos;
    char label[256];
    ParseLabelArg(label);
    if (CurrentScriptByte() != ']') ReportError(kCaptionError, kBadLabelCondition);
    ++scriptPos;
    ChooseOperand(HasStringLogEntry(labelLog, label) != 0, out);
    return;
  }
  if (c == '$') {
    ++scriptPos;
    int32_t number = ReadNumberOperand();
    SkipBlanks();
    out.assign(strVars[CheckVariableNumber(number)].c_str());
    if (DebugWindowOn()) AppendDebugLine(kStrVarAccessLine, number, out.c_str());
    return;
  }
  if (c == '"') {
    ReadStringLiteralAtCursor(out);
    return;
  }
  char name[256];
  ReadCommandName(name);
  const String* alias = name[0] != '\0' ? FindStrAlias(name) : nullptr;
  if (alias == nullptr) ReportError(kCaptionSyntaxError, kStringExpected);
  out.assign(alias->c_str());
}

// A label given directly as *name, or as a string expression whose text must begin with '*'.
void ParseLabelArg(char* name) {
  int c = SkipBlanks();
  if (c == '*') {
    ++scriptPos;
    ReadCommandName(name);
    return;
  }
  if (c == '$' || c == '"') {
    std::string text;
    ReadStringExpr(text);
    if (text.empty() || text[0] != '*') ReportError(kCaptionRuntimeError, kLabelStringWithoutStar);
    // The result is capped at 255 bytes so that `name` keeps room for its terminator. "*Start"
    // gives "Start", and "*" alone gives an empty name.
    size_t length = std::min(text.size() - 1, kMaxLabelLength);
    std::memcpy(name, text.data() + 1, length);
    name[length] = '\0';
    return;
  }
  ReportError(kCaptionSyntaxError, kLabelExpected);
}

void ParseArrayRef(int32_t* number, ArrayIndexList* indices, int mode) {
  *number = ParseNumberArg();
  SkipBlanks();
  indices->count = 0;
  while (CurrentScriptByte() == '[') {
    if (indices->count == kMaxArrayDims) ReportError(kCaptionError, kTooManyIndices);
    ++scriptPos;
    int32_t index = EvalNumExpr();
    SkipBlanks();
    if (CurrentScriptByte() != ']') ReportError(kCaptionError, kBadArrayRef);
    ++scriptPos;
    indices->values[indices->count++] = index;
  }
  if (mode == kArrayRefDeclare) return;

  const ArrayVar* array = FindArrayVar(*number);
  // An unknown array expects -1 indices, so any count fails. A two-dimensional array expects two
  // indices for an element and one for a row.
  int32_t expected = array == nullptr ? -1 : array->dimCount - (mode == kArrayRefRow ? 1 : 0);
  if (indices->count != expected) ReportError(kCaptionError, kWrongIndexCount);
  for (int32_t k = 0; k < indices->count; ++k) {
    int32_t index = indices->values[k];
    // Each index must lie in 0 through maxIndex inclusive; the message numbers dimensions from 1.
    if (index > array->maxIndex[k] || index < 0) {
      ReportErrorFormat(kCaptionError, kIndexOutOfRange, k + 1, array->maxIndex[k], index);
    }
  }
}
