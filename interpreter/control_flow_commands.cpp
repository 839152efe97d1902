// Jumps that move the cursor without touching the call stack: goto,
// tablegoto, the '~' jumps, skipping lines, and asking whether a label exists.
#include <cstdint>

#include "core/error_captions.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/labels.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"

namespace {

constexpr const char* kJumpfFoundNoTilde =
    "jumpf\x96\xBD\x97\xDF\x82\xAA~\x82\xF0\x8C\xA9\x82\xC2\x82\xAF\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x82\xC5"
    "\x82\xB5\x82\xBD\x81" "B";  // jumpf命令が~を見つけられませんでした。
constexpr const char* kJumpbFoundNoTilde =
    "jumpb\x96\xBD\x97\xDF\x82\xAA~\x82\xF0\x8C\xA9\x82\xC2\x82\xAF\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x82\xC5"
    "\x82\xB5\x82\xBD\x81" "B";  // jumpb命令が~を見つけられませんでした。
constexpr const char* kSkipOutOfScript =
    "SKIP\x82\xAA\x83X\x83N\x83\x8A\x83v\x83g\x82\xCC\x94\xCD\x88\xCD\x82\xF0\x94\xF2\x82\xD1\x8Fo\x82\xB5\x82\xDC\x82"
    "\xB5\x82\xBD\x81" "B";  // SKIPがスクリプトの範囲を飛び出しました。
constexpr const char* kLabelexistNeedsNumVar =
    "labelexist\x82\xCC\x91\xE6\x88\xEA\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7\x81"
    "B";  // labelexistの第一引数は数字変数です。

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
