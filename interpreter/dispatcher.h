// DispatchCommand: runs one command by name, user commands (defsub) first,
// then the built-in table, then the voice shorthand.
#pragma once

#include "interpreter/string_queue.h"

// Names declared by defsub, lower case, in declaration order.
extern StringQueue defsubList;

// `name` is lower case; the cursor stands behind it, at the operands.
void DispatchCommand(const char* name, int defineMode);
