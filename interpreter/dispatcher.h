// DispatchCommand: runs one command by name, user commands (defsub) first,
// then the built-in table, then the voice shorthand.
#pragma once

// The table name of the built-in command whose handler runs ("" before any),
// for the errors that name it.
extern const char* runningCommand;

// `name` is lower case; the cursor stands behind it, at the operands.
void DispatchCommand(const char* name, int defineMode);
// Reads the command word at the cursor and dispatches it. The word at one
// script position names the same built-in until the script changes, so the
// row found and the position behind the word are kept per position.
void DispatchCommandAtCursor(int defineMode);
