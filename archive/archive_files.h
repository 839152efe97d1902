// The two files an archive read works between: the archive opened at a
// member's data and, for extraction, the file the member is copied into.
#pragma once

#include <cstdio>

struct ArchiveFiles {
  FILE* output = nullptr;  // extraction target
  FILE* input = nullptr;   // archive, positioned at the member being decoded
};

// One decode at a time, on the window thread.
extern ArchiveFiles archiveFiles;
