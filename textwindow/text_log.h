// The lookback store: the pages of past text with their tags, the page being
// written, and the queries by page number (0 the current, 1 the newest).
#pragma once

#include <cstdint>

#include "core/saved_state.h"
#include "interpreter/string_queue.h"


struct TextLog {
  StringQueue pages;
  StringQueue tags;
  int32_t committed = 0;
  char page[kTextLogPageSize] = {};
  char tag[kTextLogTagSize] = {};
  int32_t pageLength = 0;
  int32_t tagSet = 0;

  // Appends one byte; bytes beyond the page's 4,999 are dropped.
  void Append(char byte);
};

extern TextLog textLog;
extern int32_t lookbackOn;
extern int32_t maxLookbackPages;

void ClearTextLog();
void CommitTextLogPage();
void SetTextLogTag(const char* text);
// 1 with the page copied into `buffer` (kTextLogPageSize bytes), or 0.
int GetLogPageText(int32_t pageNumber, char* buffer);
// 1 with the tag copied into `buffer` (kTextLogTagSize bytes), or 0.
int GetTagLogText(int32_t pageNumber, char* buffer);
