// DisplayText: one segment of display text shown in the message window with
// its inline controls, line breaking, click strings, waits and page ends.
#pragma once

#include <cstdint>

// Shows the NUL-terminated segment. `mode` is unused (the interpreter's seam).
void DisplayText(const char* segment, int mode);
// A line end of the text: lookback line feed, next line, overflow check.
void StartNewTextLine();
// An automatic wrap: the same without the lookback line feed.
void BreakTextLine();
// The indent of a wrapped line.
void IndentWrappedLine();
// Runs the assignments of the brace group at `text` ('{'); returns the index
// of its closing '}' within `text`.
int ApplyTextBraceAssignments(const char* text);
