// The lookback store: the pages of past text with their tags, the page being
// written, and the queries by page number (0 the current, 1 the newest).
#pragma once

#include <cstdint>

#include "core/saved_state.h"
#include "interpreter/string_queue.h"

inline constexpr int32_t kDefaultLookbackPages = 16;

struct TextLog {
  StringQueue pages;
  StringQueue tags;
  int32_t committed = 0;
  char page[kTextLogPageSize] = {};
  char tag[kTextLogTagSize] = {};
  int32_t pageLength = 0;
  int32_t tagSet = 0;
  // Pages are recorded and committed only while this is set (every reset
  // sets it again); ClearTextLog keeps both settings.
  int32_t lookbackOn = 1;
  int32_t maxLookbackPages = kDefaultLookbackPages;  // maxkaisoupage; every full start puts back 16

  // Appends one byte; bytes beyond the page's 4,999 are dropped.
  void Append(char byte);
};

extern TextLog textLog;

void ClearTextLog();
void CommitTextLogPage();
void SetTextLogTag(const char* text);
// 1 with the page copied into `buffer` (kTextLogPageSize bytes), or 0.
int GetLogPageText(int32_t pageNumber, char* buffer);
// 1 with the tag copied into `buffer` (kTextLogTagSize bytes), or 0.
int GetTagLogText(int32_t pageNumber, char* buffer);
