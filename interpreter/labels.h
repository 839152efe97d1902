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

extern LabelRow labelTable[kLabelCapacity];
extern int32_t labelCount;

// Appends every label of the script to labelTable (labelCount is set to 0 by
// the caller); duplicates and a full table are errors.
void BuildLabelTable();
// Moves the cursor behind the label and logs it; an unknown name is an error.
void JumpToLabel(const char* name);
// Row index of the label, or -1.
int32_t FindLabel(const char* name);
