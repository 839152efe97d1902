// Defaults of the interpreter's seams: entries that do nothing and private
// state cells, until the owning subsystems bind their own.
#include "interpreter/seams.h"

#include <cstddef>

namespace {

// All twelve cells are int32_t, so the struct has no padding and InterpreterSeamPlaceholders can
// step through it four bytes at a time.
struct DefaultCells {
  int32_t textColumn, textLine, textColumns, textRows, clickStrLines, linePage, linePage2, pageTag, englishMode,
      fullWidthBrackets, saveEnabled, debugMode;
};
DefaultCells defaultCells{};

void DoNothing() {}
void IgnoreText(const char*) {}
void IgnoreSegment(const char*, int) {}
void IgnorePosition(int32_t) {}
bool Unchecked() { return false; }

// The save state is taken before the read mark, and both calls go through the table, so bound
// routines are used even while notePass keeps this default.
void CaptureThenMark(int32_t position, bool savePoint) {
  if (savePoint) interpreterSeams.captureSaveState();
  interpreterSeams.markScriptRead(position);
}

}  // namespace

// Can be constexpr because the addresses of defaultCells' members are constants; the live table
// below is a copy subsystems overwrite.
static constexpr InterpreterSeams kDefaultSeams{
    .resetEngine = DoNothing,
    .displayText = IgnoreSegment,
    .setTextLogTag = IgnoreText,
    .captureSaveState = DoNothing,
    .markScriptRead = IgnorePosition,
    .notePass = CaptureThenMark,
    .traceCommand = IgnoreText,
    .appendDebugLine = IgnoreText,
    .stepBoxChecked = Unchecked,
    .playVoiceWave = IgnoreText,
    .playVoiceDwave = IgnoreText,
    .playVoiceMp3 = IgnoreText,
    .textColumn = &defaultCells.textColumn,
    .textLine = &defaultCells.textLine,
    .textColumns = &defaultCells.textColumns,
    .textRows = &defaultCells.textRows,
    .clickStrLines = &defaultCells.clickStrLines,
    .linePage = &defaultCells.linePage,
    .linePage2 = &defaultCells.linePage2,
    .pageTag = &defaultCells.pageTag,
    .englishMode = &defaultCells.englishMode,
    .fullWidthBrackets = &defaultCells.fullWidthBrackets,
    .saveEnabled = &defaultCells.saveEnabled,
    .debugMode = &defaultCells.debugMode,
};

InterpreterSeams interpreterSeams = kDefaultSeams;

std::vector<const void*> InterpreterSeamPlaceholders() {
  std::vector<const void*> placeholders = {
      reinterpret_cast<const void*>(DoNothing),      reinterpret_cast<const void*>(IgnoreText),
      reinterpret_cast<const void*>(IgnoreSegment),  reinterpret_cast<const void*>(IgnorePosition),
      reinterpret_cast<const void*>(Unchecked),
  };
  const char* cells = reinterpret_cast<const char*>(&defaultCells);
  // After the five default functions, each cell's address is listed, twelve in all.
  for (size_t at = 0; at < sizeof defaultCells; at += sizeof(int32_t)) placeholders.push_back(cells + at);
  return placeholders;
}

void ResetInterpreterSeams() {
  // Cells are zeroed before the defaults return, so values written through the default pointers do
  // not carry into the next run.
  defaultCells = DefaultCells{};
  interpreterSeams = kDefaultSeams;
}
