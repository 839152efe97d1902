// Counted loops: for pushes a four-entry frame (variable, limit, step and the
// negated body offset), next steps and tests it, break leaves it.
#include <cstdint>
#include <cstring>

#include "core/error_captions.h"
#include "interpreter/call_stack.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/labels.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"

namespace {

constexpr int32_t kLoopFrameSize = 4;

bool LoopFrameOnTop() { return callStackDepth >= kLoopFrameSize && callStack[callStackDepth - 1] <= 0; }

bool LoopFinished(int32_t value, int32_t limit, int32_t step) {
  return (value > limit && step > 0) || (value < limit && step < 0);
}

// Steps over the rest of one statement and its ':' or line feed. A ':'
// inside a quoted literal or a comment does not end the statement.
void SkipStatement() {
  bool quoted = false;
  for (;;) {
    unsigned char c = CurrentScriptByte();
    if (c == '\0') return;
    ++scriptPos;
    if (c == '\n') return;
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      while (CurrentScriptByte() != '\n' && CurrentScriptByte() != '\0') ++scriptPos;
    } else if (c == ':' && !quoted) {
      return;
    }
  }
}

// Moves behind the `next` that closes the loop whose body the cursor is in,
// counting the loops nested inside it. The end of the script ends the search.
void SkipToMatchingNext() {
  char word[256];
  int32_t nested = 0;
  while (CurrentScriptByte() != '\0') {
    ReadCommandName(word);
    if (std::strcmp(word, "next") == 0) {
      if (nested == 0) return;
      --nested;
    } else if (std::strcmp(word, "for") == 0) {
      ++nested;
    }
    SkipStatement();
  }
}

void Expect(bool ok) {
  if (!ok) ReportError(kCaptionSyntaxError, kBadForSyntax);
}

void CommandFor() {
  if (callStackDepth > kCallStackCapacity - kLoopFrameSize) ReportError(kCaptionStackError, kForStackOverflow);
  Expect(SkipBlanks() == '%');
  ++scriptPos;
  int32_t variable = CheckVariableNumber(ParseNumberArg());
  Expect(SkipBlanks() == '=');
  ++scriptPos;
  StoreClamped(variable, EvalNumExpr());
  callStack[callStackDepth++] = variable;

  char word[256];
  ReadCommandName(word);
  Expect(std::strcmp(word, "to") == 0);
  int32_t limit = EvalNumExpr();
  callStack[callStackDepth++] = limit;

  int32_t step = 1;
  int c = SkipBlanks();
  if (c == 's' || c == 'S') {
    ReadCommandName(word);
    Expect(std::strcmp(word, "step") == 0);
    step = EvalNumExpr();
  }
  callStack[callStackDepth++] = step;
  callStack[callStackDepth++] = -scriptPos;

  if (LoopFinished(numVars[variable], limit, step)) {
    callStackDepth -= kLoopFrameSize;
    SkipToMatchingNext();
  }
}

void CommandNext() {
  if (!LoopFrameOnTop()) ReportError(kCaptionStackError, kNextWithoutFor);
  int32_t* frame = &callStack[callStackDepth - kLoopFrameSize];
  int32_t variable = CheckVariableNumber(frame[0]);
  int32_t limit = frame[1];
  int32_t step = frame[2];
  StoreClamped(variable, WrappingAdd(numVars[variable], step));
  if (LoopFinished(numVars[variable], limit, step)) {
    callStackDepth -= kLoopFrameSize;
  } else {
    scriptPos = -frame[3];
  }
}

void CommandBreak() {
  if (!LoopFrameOnTop()) ReportError(kCaptionStackError, kBreakWithoutFor);
  if (SkipBlanks() == '*') {
    callStackDepth -= kLoopFrameSize;
    char label[256];
    ParseLabelArg(label);
    JumpToLabel(label);
    return;
  }
  SkipToMatchingNext();
  callStackDepth -= kLoopFrameSize;
}

const CommandBinding kLoopCommands[] = {
    {"for", CommandFor},
    {"next", CommandNext},
    {"break", CommandBreak},
};

}  // namespace

extern const CommandBindings loopCommands = kLoopCommands;
