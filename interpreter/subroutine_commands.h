// Subroutines on the shared call stack, user commands and their arguments,
// and the two text hooks declared in the define block.
#pragma once

#include <cstdint>

#include "interpreter/string_queue.h"

// Ends the run with gosub's stack-overflow message when the call stack has
// no room for one more return offset (gosub, selgosub).
void CheckGosubRoom();

// textgosub: every click wait in display text calls this label.
extern String textGosubLabel;

// State of the text window that `return` reads to resume a click wait that
// the right-click subroutine interrupted. The text window points these at
// its own cells when it starts; until then they point at private zeros.
struct ReturnResumeCells {
  int32_t* returnedFromGosub;  // set when the subroutine was entered from a click wait
  int32_t* clickCursorKind;    // 0: the wait was '@'; 1: it was '\'
};
extern ReturnResumeCells returnResumeCells;
