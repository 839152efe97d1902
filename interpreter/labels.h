// The label table, built once per full start, and JumpToLabel, the one way
// commands, traps, hooks and menus move the cursor to a label by name.
#pragma once

#include <cstdint>

#include "interpreter/string_queue.h"

inline constexpr int32_t kLabelCapacity = 10000;

struct LabelRow {
  int32_t offset = 0;  // where execution continues after the label
  String name;         // without '*', lower case
};

struct LabelTable {
  LabelRow labelTable[kLabelCapacity];
  int32_t labelCount = 0;  // rows in use, in script order
};

extern LabelTable labels;

// Appends every label of the script to the table (labelCount is set to 0 by
// the caller); duplicates and a full table are errors.
void BuildLabelTable();
// Moves the cursor behind the label and logs it; an unknown name is an error.
void JumpToLabel(const char* name);
// ParseLabelArg, then JumpToLabel, for the label operand at the cursor;
// `beforeJump` (may be null) runs in between with the cursor behind the
// operand. A literal *name at one script position always names the same
// row, and stays in the label log once it is there, so both are kept per
// position until the script, the label table or the log is replaced.
void JumpToLabelOperand(void (*beforeJump)() = nullptr);
// Row index of the label, or -1.
int32_t FindLabel(const char* name);
