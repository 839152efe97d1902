// RunInterpreter, the statement loop, and the loop state that commands,
// traps, hooks and the window procedure set.
#pragma once

#include <cstdint>

#include "interpreter/string_queue.h"

extern int32_t quitRequested;   // a full restart was requested: the loop returns
extern int32_t quitNow;         // the window is going: the loop returns after the command
extern int32_t defineEnded;     // game ended the define block
extern int32_t resetRequested;  // the next pass runs ResetEngine
extern int32_t resetPending;    // commands and text run ResetEngine instead

// Timer trap: label (empty = none), due time on the wrapping millisecond
// clock and state (0 armed, 1 stopped, 2 fired while stopped).
extern int32_t trapIsTimer;
extern String timerTrapLabel;
extern uint32_t timerTrapDue;
extern int32_t timerTrapState;
// Click trap: label (empty = none), state as above, and which inputs fire it.
extern String trapLabel;
extern int32_t clickTrapState;
extern int32_t trapRightOnly;
extern int32_t trapRightClick;
extern int32_t trapOnSkip;

// Text hook: every text line and every '[' tag line first calls this label.
extern int32_t preTextGosubOn;
extern String preTextGosubLabel;
// 1 after the hook ran for the current line, so that the line is shown next.
extern int32_t inTextTag;
// '@' and '\' end a display segment (the text subroutine handles them).
extern int32_t textGosubOn;

// 1 runs the define block from *define until game; 0 runs the game.
void RunInterpreter(int defineMode);

// The statement kinds of one pass, run at the cursor (interpreter/text_line.cpp).
void RunTextTag();
void RunEnglishLine();
void RunTextLine(int defineMode);
// Where the script cursor goes to read the display segment being shown again
// from its byte `index` on; -1 when the segment did not come from a text line.
int32_t SegmentResumeOffset(int32_t index);
// The text cursor stands at the top of an empty page and saving is on.
bool AtSavePoint();
// Pushes a return offset for the text hook; a full stack is an error.
void PushTextHookReturn(int32_t offset);
