// Operand readers: every command reads its numbers, strings, labels and
// array references at the script cursor through these, so all commands
// accept the same operand forms.
#pragma once

#include <cstdint>
#include <string>

#include "interpreter/variables.h"

// One numeric operand: ?array, %var, [expr], a signed literal or an alias.
int32_t ParseNumberArg();
// One string operand: (file) A B, [*label] A B, $var, "literal" or an alias.
void ParseStringArg(std::string& out);
// A label name without '*' (at most 255 bytes) into `name` (256 bytes).
void ParseLabelArg(char* name);

// Single-operand expressions by script position: a literal number or a
// %number with no operator behind it reads the same way every time, so the
// expression reader keeps where it ends and the number, and only reads the
// variable again. Remember records the operand read from `at` to the cursor
// (anything else is passed over); Read takes a remembered one at the cursor.
void RememberSimpleOperand(int32_t at, int32_t value);
bool ReadRememberedOperand(int32_t* value);

// How ParseArrayRef checks the indices against the declared array.
enum ArrayRefMode : int {
  kArrayRefDeclare = 0,  // dim: the numbers are maxima; nothing is checked
  kArrayRefElement = 1,  // one index per dimension, each in range
  kArrayRefRow = 2,      // movl: all but the last dimension
};
// Reads the array number and its bracketed indices after a '?'.
void ParseArrayRef(int32_t* number, ArrayIndexList* indices, int mode);
