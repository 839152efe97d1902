// Name logs: the labels passed (labelLog) and the images shown (fileLog),
// kept folded to upper case with '/' as '\'. Their file belongs to the save
// subsystem; the interpreter only asks and adds.
#pragma once

#include <cstdint>

#include "interpreter/name_index.h"
#include "interpreter/string_queue.h"

inline constexpr int32_t kStringLogCapacity = 10000;

struct StringLog {
  String names[kStringLogCapacity];
  int32_t count = 0;
  // Lookup index over names[0..count); it follows count, so a log refilled
  // from its file (names stored, count set) is indexed on the next lookup.
  mutable NameIndex index;
  mutable int32_t indexedCount = 0;
};

// The two logs, in the order the engine constructs them.
struct NameLogs {
  StringLog fileLog;   // the images shown
  StringLog labelLog;  // the labels passed
};

extern NameLogs nameLogs;

// 1 when the folded name is in the log, else 0.
int HasStringLogEntry(const StringLog& log, const char* name);
// Stores the folded name unless present or the log is full.
void AddStringLogEntry(StringLog& log, const char* name);
// Empties the log (before it is read back from its file with AddStringLogEntry).
void ClearStringLog(StringLog& log);
