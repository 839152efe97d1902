// BuildLabelTable scans line heads for '*'; JumpToLabel searches the table
// with a first-byte shortcut and enters the label into labelLog.
#include "interpreter/labels.h"

#include <cstring>

#include "core/error_captions.h"
#include "interpreter/name_index.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/string_log.h"
#include "interpreter/texts.h"

namespace {

void FoldLower(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
  }
}

}  // namespace

int32_t labelCount = 0;

namespace {

// Follows labelCount: rows added are indexed on the next lookup, and a table
// emptied for a full start empties the index.
NameIndex labelIndex;
int32_t indexedLabels = 0;

const char* LabelName(int32_t row) { return labelTable[row].name.c_str(); }

}  // namespace

int32_t FindLabel(const char* name) {
  if (indexedLabels > labelCount) {
    labelIndex.Clear();
    indexedLabels = 0;
  }
  for (; indexedLabels < labelCount; ++indexedLabels) {
    labelIndex.Insert(LabelName(indexedLabels), indexedLabels, LabelName);
  }
  return labelIndex.Find(name, LabelName);
}

void BuildLabelTable() {
  ++scriptCacheEpoch;
  scriptPos = 0;
  for (;;) {
    unsigned char c = CurrentScriptByte();
    if (c == '\0') return;
    if (c == ' ' || c == '\t' || c == '\n') {
      ++scriptPos;
      continue;
    }
    if (c != '*') {
      while (CurrentScriptByte() != '\n' && CurrentScriptByte() != '\0') ++scriptPos;
      continue;
    }
    char name[256];
    ParseLabelArg(name);
    FoldLower(name);
    if (FindLabel(name) >= 0) ReportErrorFormat(kCaptionError, kDuplicateLabel, name);
    if (labelCount >= kLabelCapacity) ReportError(kCaptionError, kTooManyLabels);
    if (SkipBlanks() == '\n') ++scriptPos;
    labelTable[labelCount].offset = scriptPos;
    labelTable[labelCount].name.Assign(name);
    ++labelCount;
  }
}

namespace {

// Jumps and returns the row; true in *logged when the label log holds the
// label afterwards (it may be full).
int32_t JumpToLabelRow(const char* name, bool* logged) {
  char folded[256];
  std::strncpy(folded, name, sizeof folded - 1);
  folded[sizeof folded - 1] = '\0';
  FoldLower(folded);
  int32_t row = FindLabel(folded);
  if (row < 0) ReportErrorFormat(kCaptionLabelError, kUnknownLabel, name);
  scriptPos = labelTable[row].offset;
  AddStringLogEntry(labelLog, folded);
  if (logged != nullptr) *logged = HasStringLogEntry(labelLog, folded) != 0;
  return row;
}

// Literal label operands by script position: direct-mapped, a later operand
// at a colliding position takes the slot over.
struct LabelSite {
  int32_t at = -1;
  int32_t behind = 0;  // the cursor after the operand
  uint32_t epoch = 0;
  int32_t row = 0;
};
constexpr int32_t kLabelSites = 1024;
LabelSite labelSites[kLabelSites];

}  // namespace

void JumpToLabel(const char* name) { JumpToLabelRow(name, nullptr); }

namespace {

// The operand read and looked up by name. Out of line, so that the kept row
// below needs no stack frame of its own.
[[gnu::noinline]] void JumpToLabelByName(LabelSite& site, int32_t at, void (*beforeJump)()) {
  const bool literal = CurrentScriptByte() == '*';
  char name[256];
  ParseLabelArg(name);
  const int32_t behind = scriptPos;
  if (beforeJump != nullptr) beforeJump();
  bool logged = false;
  const int32_t row = JumpToLabelRow(name, &logged);
  if (literal && logged) site = {at, behind, scriptCacheEpoch, row};
}

}  // namespace

void JumpToLabelOperand(void (*beforeJump)()) {
  SkipBlanks();
  const int32_t at = scriptPos;
  LabelSite& site = labelSites[at & (kLabelSites - 1)];
  if (site.at != at || site.epoch != scriptCacheEpoch) {
    JumpToLabelByName(site, at, beforeJump);
    return;
  }
  scriptPos = site.behind;
  if (beforeJump != nullptr) beforeJump();
  scriptPos = labelTable[site.row].offset;
}
