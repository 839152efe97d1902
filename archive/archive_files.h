// The state an archive read works with: the archive opened at a member's
// data, the file an extraction copies the member into, and the LZSS
// decoder's counts and ring.
#pragma once

#include <cstdint>
#include <cstdio>

// Opened and closed by the caller of a decode, and set and cleared together.
struct ArchiveFiles {
  FILE* output = nullptr;  // extraction target
  FILE* input = nullptr;   // archive, positioned at the member being decoded
};

struct ArchiveReadState {
  ArchiveFiles archiveFiles;
  // The stored size of the member being decoded (the most bytes the decode
  // may fetch) and the bytes fetched so far.
  int32_t lzssByteBudget = 0;
  int32_t lzssBytesRead = 0;
  // The last decoded bytes; they carry over from one decode to the next for
  // the life of the process.
  uint8_t lzssRing[256] = {};
};

// One decode at a time, on the window thread.
extern ArchiveReadState archiveRead;
