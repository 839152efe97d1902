// FindArchiveEntry, the one lookup of a data file inside the engine's
// archives, and OMAGetFile, the same lookup exported to plug-ins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ArchiveEntryLocation {
  uint8_t kind = 0;           // 0 stored, 1 SPB, 2 LZSS
  int32_t memberOffset = 0;   // without the lead bytes: seek to it + ArchiveLeadLength()
  int32_t storedSize = 0;
  int32_t originalSize = 0;
  std::string archivePath;    // the archive holding the member, as a script-style path
};

// The member offset, or -1 when no archive holds the name. Goes through the
// index once it is built, else scans the archive folders in order. It does
// not look at archivesOn: each caller decides whether to ask.
int32_t FindArchiveEntry(std::string_view name, ArchiveEntryLocation* found);

// Room OMAGetFile needs in the caller's path buffer (see the plug-in ABI).
inline constexpr size_t kOmaGetFilePathSize = 512;

// 1 when found: the archive's host path (so the plug-in can open it), the
// member offset without lead bytes and the original size; else 0.
extern "C" int OMAGetFile(const char* name, char* archivePathOut, int* offsetOut, int* sizeOut);
