// Reading an engine archive's directory: the big-endian header after the
// lead bytes and the entries one by one, shared by the lookup and the index.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// Names longer than this are read through (the directory stays aligned) but
// can never be found.
inline constexpr size_t kMaxArchiveNameLength = 4095;

struct ArchiveReader {
  ArchiveReader() = default;
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;
  ~ArchiveReader() { Close(); }
  void Close();

  FILE* file = nullptr;
  int64_t length = 0;
};

// Opens the file for reading ("rb"); unless the mode begins with 'w' it must
// exist. Returns 1 when open, 0 otherwise.
int OpenArchiveFile(ArchiveReader& reader, std::string_view path, const char* mode);
// Big-endian numbers; 0 at the end of the file, else 1.
int ReadArchiveUInt16(ArchiveReader& reader, uint32_t* value);
int ReadArchiveUInt32(ArchiveReader& reader, uint32_t* value);
// The bytes up to the NUL (which is consumed, not stored); 0 at the end of
// the file. A name over kMaxArchiveNameLength is skipped and marked too long.
int ReadArchiveName(ArchiveReader& reader, std::string* name, bool* tooLong);

// One directory entry as lookups see it. The member offset is data start +
// offset: readers seek to it plus the lead length.
struct ArchiveDirectoryEntry {
  std::string name;
  uint8_t kind = 0;  // 0 stored, 1 SPB, 2 LZSS
  int32_t memberOffset = 0;
  int32_t storedSize = 0;
  int32_t originalSize = 0;
};

enum class DirectoryWalk { kFinished, kStopped, kCutShort };

// Skips `lead` bytes and visits the entries in order until the visitor
// returns true (kStopped). Entries whose offset or sizes do not fit 31 bits
// and names over the bound are not visited; the walk goes on past them.
DirectoryWalk WalkArchiveDirectory(ArchiveReader& reader, int lead,
                                   const std::function<bool(const ArchiveDirectoryEntry&)>& visit);
