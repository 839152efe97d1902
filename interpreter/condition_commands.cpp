// if and notif: conditions joined by '&' or '&&' decide whether the rest of
// the line runs; a condition is fchk, lchk or a numeric or string comparison.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/error_captions.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/string_log.h"
#include "interpreter/texts.h"

namespace {

enum class Comparison { kEqual, kNotEqual, kGreaterOrEqual, kLessOrEqual, kGreater, kLess, kNone };

// The define block ends with `game`, which sets defineEnded; until then the
// define block is running.
bool InDefineBlock() { return defineEnded == 0; }

unsigned char FoldLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Reads the operator; kNone for a '!' without '=', which stays unread. This
// and Holds are inlined into ReadCondition, which every `if` runs.
__attribute__((always_inline)) inline Comparison ReadComparison() {
  unsigned char c = static_cast<unsigned char>(SkipBlanks());
  unsigned char next = c == '\0' ? 0 : ScriptByte(scriptPos + 1);
  switch (c) {
    case '=':
      scriptPos += next == '=' ? 2 : 1;
      return Comparison::kEqual;
    case '!':
      if (next != '=') return Comparison::kNone;
      scriptPos += 2;
      return Comparison::kNotEqual;
    case '<':
      if (next == '>' || next == '=') {
        scriptPos += 2;
        return next == '>' ? Comparison::kNotEqual : Comparison::kLessOrEqual;
      }
      ++scriptPos;
      return Comparison::kLess;
    case '>':
      if (next == '=') {
        scriptPos += 2;
        return Comparison::kGreaterOrEqual;
      }
      ++scriptPos;
      return Comparison::kGreater;
    default:
      ReportError(kCaptionError, kBadCondition);
  }
}

__attribute__((always_inline)) inline bool Holds(Comparison op, int order) {
  switch (op) {
    case Comparison::kEqual: return order == 0;
    case Comparison::kNotEqual: return order != 0;
    case Comparison::kGreaterOrEqual: return order >= 0;
    case Comparison::kLessOrEqual: return order <= 0;
    case Comparison::kGreater: return order > 0;
    case Comparison::kLess: return order < 0;
    case Comparison::kNone: break;
  }
  return false;
}

// fchk or lchk. Out of line with the string comparison below, so that a
// numeric condition needs no stack frame for their buffers.
[[gnu::noinline]] bool ReadLogCondition() {
  char word[256];
  ReadCommandName(word);
  if (std::strcmp(word, "fchk") == 0) {
    if (InDefineBlock()) ReportError(kCaptionError, kFchkInDefineBlock);
    std::string name;
    ReadStringExpr(name);
    return HasStringLogEntry(fileLog, name.c_str()) != 0;
  }
  if (std::strcmp(word, "lchk") == 0) {
    if (InDefineBlock()) ReportError(kCaptionError, kLchkInDefineBlock);
    char label[256];
    ParseLabelArg(label);
    return HasStringLogEntry(labelLog, label) != 0;
  }
  ReportError(kCaptionError, kBadCondition);
}

// Values hold no NUL, so comparing the views orders the bytes as strcmp does.
[[gnu::noinline]] bool ReadStringCondition(bool previous) {
  std::string leftScratch, rightScratch;
  const std::string_view left = ReadStringExprView(leftScratch);
  Comparison op = ReadComparison();
  if (op == Comparison::kNone) return previous;
  const std::string_view right = ReadStringExprView(rightScratch);
  return Holds(op, left.compare(right));
}

bool Compare(Comparison op, int32_t left, int32_t right) {
  return Holds(op, left < right ? -1 : left > right ? 1 : 0);
}

// Lone numeric conditions by script position: one comparison of two
// remembered operands (literals or %number) with no '&' behind reads the
// same way every time, so the operands, the operator and where the condition
// ends are kept, and only the variables are read again.
struct ConditionSite {
  int32_t at = -1;
  uint32_t epoch = 0;
  int32_t behind = 0;  // the cursor after the condition and its blanks
  SimpleOperand left;
  SimpleOperand right;
  Comparison op = Comparison::kNone;
};
constexpr int32_t kConditionSites = 1024;
ConditionSite conditionSites[kConditionSites];

// One condition; `previous` is kept when the operator compares nothing.
// `learned` (may be null) gets the operands and the operator when the
// condition compares two remembered operands; its operator stays kNone
// otherwise, and its position, epoch and end are the caller's to set.
bool ReadCondition(bool previous, ConditionSite* learned) {
  unsigned char first = FoldLower(static_cast<unsigned char>(SkipBlanks()));
  if (first == 'f' || first == 'l') return ReadLogCondition();
  if (first == '"' || first == '$') return ReadStringCondition(previous);
  const int32_t leftAt = scriptPos;
  int32_t left = EvalNumExpr();
  const int32_t leftEnd = scriptPos;
  Comparison op = ReadComparison();
  if (op == Comparison::kNone) return previous;
  SkipBlanks();
  const int32_t rightAt = scriptPos;
  int32_t right = EvalNumExpr();
  if (learned != nullptr && RememberedOperandBetween(leftAt, leftEnd, &learned->left) &&
      RememberedOperandBetween(rightAt, scriptPos, &learned->right)) {
    learned->op = op;
  }
  return Compare(op, left, right);
}

void SkipLine() {
  while (CurrentScriptByte() != '\n' && CurrentScriptByte() != '\0') ++scriptPos;
  if (CurrentScriptByte() == '\n') ++scriptPos;
}

// `if` goes on while conditions hold; `notif` while they fail. A lone
// condition is the common case, and the only one kept by position.
void RunCondition(bool wanted) {
  SkipBlanks();
  const int32_t at = scriptPos;
  ConditionSite& site = conditionSites[at & (kConditionSites - 1)];
  if (site.at == at && site.epoch == scriptCacheEpoch && RememberedOperandsUsable()) {
    const bool result = Compare(site.op, site.left.Value(), site.right.Value());
    scriptPos = site.behind;
    if (result != wanted) SkipLine();
    return;
  }
  ConditionSite learned;
  bool result = ReadCondition(false, &learned);
  if (SkipBlanks() != '&') {
    if (learned.op != Comparison::kNone) {
      learned.at = at;
      learned.epoch = scriptCacheEpoch;
      learned.behind = scriptPos;
      site = learned;
    }
    if (result != wanted) SkipLine();
    return;
  }
  for (;;) {
    ++scriptPos;
    if (CurrentScriptByte() == '&') ++scriptPos;
    if (result != wanted) {
      SkipLine();
      return;
    }
    result = ReadCondition(result, nullptr);
    if (SkipBlanks() != '&') break;
  }
  if (result != wanted) SkipLine();
}

void CommandIf() { RunCondition(true); }
void CommandNotif() { RunCondition(false); }

const CommandBinding kConditionCommands[] = {
    {"if", CommandIf},
    {"notif", CommandNotif},
};

}  // namespace

extern const CommandBindings conditionCommands = kConditionCommands;
