// RunInterpreter, the statement loop, and the loop state that commands,
// traps, hooks and the window procedure set.
#pragma once

#include <cstdint>

#include "interpreter/string_queue.h"

// What the define block declares for the whole run: user commands and the
// two text hooks. Emptied at every full start, kept by a reset.
struct ScriptHooks {
  // Names declared by defsub, lower case, in declaration order.
  StringQueue defsubList;
  // '@' and '\' end a display segment (the text subroutine handles them).
  int32_t textGosubOn = 0;
  // textgosub: every click wait in display text calls this label.
  String textGosubLabel;
  // Text hook: every text line and every '[' tag line first calls this label.
  int32_t preTextGosubOn = 0;
  String preTextGosubLabel;
};

// The loop state that commands, traps, hooks and the window procedure set.
struct LoopState {
  int32_t quitRequested = 0;   // a full restart was requested: the loop returns
  int32_t quitNow = 0;         // the window is going: the loop returns after the command
  int32_t defineEnded = 0;     // game ended the define block
  int32_t resetRequested = 0;  // the next pass runs ResetEngine
  int32_t resetPending = 0;    // commands and text run ResetEngine instead

  // Timer trap: label (empty = none), due time on the wrapping millisecond
  // clock and state (0 armed, 1 stopped, 2 fired while stopped).
  int32_t trapIsTimer = 0;
  String timerTrapLabel;
  uint32_t timerTrapDue = 0;
  int32_t timerTrapState = 0;
  // Click trap: label (empty = none), state as above, and which inputs fire it.
  String trapLabel;
  int32_t clickTrapState = 0;
  int32_t trapRightOnly = 0;
  int32_t trapRightClick = 0;
  int32_t trapOnSkip = 0;
  // resettimer's base on the millisecond clock; gettimer measures from it.
  uint32_t resetTimerBase = 0;

  // 1 after the text hook ran for the current line, so that the line is shown next.
  int32_t inTextTag = 0;
  ScriptHooks hooks;
};

extern LoopState loopState;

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
