// Jumps that move the cursor without touching the call stack: goto,
// tablegoto, the '~' jumps, skipping lines, and asking whether a label exists.
#include <cstdint>

#include "core/error_captions.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/labels.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"

namespace {

constexpr const char* kLabelexistNeedsNumVar = FilledText<kFirstOperandNumVar, "labelexist">;

// Bytes of the character at p: a lead byte takes its trail with it, except
// a line feed or the end, which always start a character of their own.
int32_t CharWidthAt(int32_t p) {
  if (!platform::IsSjisLeadByte(ScriptByte(p))) return 1;
  unsigned char trail = ScriptByte(p + 1);
  return trail == '\n' || trail == '\0' ? 1 : 2;
}

int32_t LineStartOf(int32_t p) {
  while (p > 0 && scriptBuffer[p - 1] != '\n') --p;
  return p;
}

void CommandGoto() { JumpToLabelOperand(); }

void CommandTablegoto() {
  int32_t index = EvalNumExpr();
  char label[256];
  ExpectComma();
  for (int32_t skipped = 0; skipped < index; ++skipped) {
    ParseLabelArg(label);
    ExpectComma();
  }
  ParseLabelArg(label);
  JumpToLabel(label);
}

// Trail bytes may equal '~', so the scan walks whole characters.
void CommandJumpf() {
  int32_t p = scriptPos;
  while (ScriptByte(p) != '~') {
    if (ScriptByte(p) == '\0') ReportError(kCaptionError, kJumpfFoundNoTilde);
    p += CharWidthAt(p);
  }
  scriptPos = p + 1;
}

// Walking backward cannot tell a trail byte from a lead byte, so each line
// is walked forward from its start (a line feed is never a trail byte).
void CommandJumpb() {
  int32_t last = scriptPos;  // the cursor's own byte is looked at first
  for (;;) {
    int32_t lineStart = LineStartOf(last);
    int32_t found = -1;
    for (int32_t p = lineStart; p <= last; p += CharWidthAt(p)) {
      if (ScriptByte(p) == '~') found = p;
    }
    if (found >= 0) {
      scriptPos = found + 1;
      return;
    }
    if (lineStart == 0) ReportError(kCaptionError, kJumpbFoundNoTilde);
    last = lineStart - 1;
  }
}

void CommandSkip() {
  int32_t count = EvalNumExpr();
  if (count == 0) return;
  if (count > 0) {
    int32_t p = scriptPos;
    for (int32_t passed = 0; passed < count; ++p) {
      if (ScriptByte(p) == '\0') ReportError(kCaptionSyntaxError, kSkipOutOfScript);
      if (ScriptByte(p) == '\n') ++passed;
    }
    if (p >= scriptLength) ReportError(kCaptionSyntaxError, kSkipOutOfScript);
    scriptPos = p;
    return;
  }
  int32_t lineStart = LineStartOf(scriptPos);
  for (int64_t up = count; up < 0; ++up) {
    if (lineStart == 0) ReportError(kCaptionSyntaxError, kSkipOutOfScript);
    lineStart = LineStartOf(lineStart - 1);
  }
  scriptPos = lineStart;
}

void CommandLabelexist() {
  int32_t target = ReadNumVarTarget(kCaptionError, kLabelexistNeedsNumVar);
  ExpectComma();
  char label[256];
  ParseLabelArg(label);
  for (char* c = label; *c != '\0'; ++c) {
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
  }
  numVars[target] = FindLabel(label) >= 0 ? 1 : 0;
}

const CommandBinding kControlFlowCommands[] = {
    {"goto", CommandGoto},   {"tablegoto", CommandTablegoto}, {"jumpf", CommandJumpf},
    {"jumpb", CommandJumpb}, {"skip", CommandSkip},           {"labelexist", CommandLabelexist},
};

}  // namespace

extern const CommandBindings controlFlowCommands = kControlFlowCommands;
