// The words insertmenu names menu commands by ("RESET", "FULL", ...).
#pragma once

#include <cstdint>

#include "interpreter/string_queue.h"

struct MenuKeyword {
  String keyword;
  int32_t command = 0;
};

class MenuKeywordTable {
 public:
  static constexpr int kCapacity = 100;
  MenuKeywordTable();  // ConstructMenuKeywordTable: the 22 keywords

  // The command of the word (upper-cased a-z, then compared exactly), or -1.
  int32_t LookupMenuKeyword(const char* word) const;

  MenuKeyword rows[kCapacity];
  int32_t rowCount = 0;
};

extern MenuKeywordTable menuKeywordTable;
