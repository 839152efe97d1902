// Operand readers: every command reads its numbers, strings, labels and
// array references at the script cursor through these, so all commands
// accept the same operand forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/variables.h"

// One numeric operand: ?array, %var, [expr], a signed literal or an alias.
int32_t ParseNumberArg();
// One string operand: (file) A B, [*label] A B, $var, "literal" or an alias.
void ParseStringArg(std::string& out);
// The string operand at the cursor without a copy, when it is a $var or a
// literal read before at this place and the debug window is closed: the
// view shows the variable's text or the script's bytes. False, with nothing
// read, for every other operand.
bool ReadStringOperandView(std::string_view* view);
// A label name without '*' (at most 255 bytes) into `name` (256 bytes).
void ParseLabelArg(char* name);

// Single-operand expressions by script position: a literal number or a
// %number with no operator behind it reads the same way every time, so the
// expression reader keeps where it ends and the number, and only reads the
// variable again. Remember records the operand read from `at` to the cursor
// (anything else is passed over); Read takes a remembered one at the cursor.
void RememberSimpleOperand(int32_t at, int32_t value);

// Operands nest through %, [], (file) and label strings; a bound keeps a
// hostile script from exhausting the stack.
constexpr int kMaxOperandNesting = 200;

// A remembered operand skips the readers, so it is taken only when they
// could add no debug line and could not reach the nesting bound. Inline,
// since nearly every numeric operand of a running loop is read here.
struct OperandSite {
  int32_t at = -1;
  int32_t behind = 0;
  uint32_t epoch = 0;
  int32_t number = 0;  // the literal, or the variable's number
  bool variable = false;
};
constexpr int32_t kOperandSites = 4096;

// The readers' depth and the operands remembered by script position.
struct OperandState {
  int operandNesting = 0;
  OperandSite operandSites[kOperandSites];
};
extern OperandState operands;

inline bool ReadRememberedOperand(int32_t* value) {
  const OperandSite& site = operands.operandSites[script.scriptPos & (kOperandSites - 1)];
  if (site.at != script.scriptPos || site.epoch != script.scriptCacheEpoch || *interpreterSeams.debugMode != 0 ||
      operands.operandNesting + 2 > kMaxOperandNesting) {
    return false;
  }
  script.scriptPos = site.behind;
  *value = site.variable ? variables.numVars[site.number] : site.number;
  return true;
}

// A whole statement built of remembered operands may be kept as well, as
// long as it is taken only when each operand could be taken remembered.
inline bool RememberedOperandsUsable() {
  return *interpreterSeams.debugMode == 0 && operands.operandNesting + 2 <= kMaxOperandNesting;
}

// A literal or a %number, as a remembered operand holds it.
struct SimpleOperand {
  int32_t number = 0;
  bool variable = false;
  int32_t Value() const { return variable ? variables.numVars[number] : number; }
};

// The remembered operand that was read from `at` to `behind`, into *operand;
// false when none is held.
inline bool RememberedOperandBetween(int32_t at, int32_t behind, SimpleOperand* operand) {
  const OperandSite& site = operands.operandSites[at & (kOperandSites - 1)];
  if (site.at != at || site.epoch != script.scriptCacheEpoch || site.behind != behind) return false;
  *operand = {site.number, site.variable};
  return true;
}

// How ParseArrayRef checks the indices against the declared array.
enum ArrayRefMode : int {
  kArrayRefDeclare = 0,  // dim: the numbers are maxima; nothing is checked
  kArrayRefElement = 1,  // one index per dimension, each in range
  kArrayRefRow = 2,      // movl: all but the last dimension
};
// Reads the array number and its bracketed indices after a '?'.
void ParseArrayRef(int32_t* number, ArrayIndexList* indices, int mode);
