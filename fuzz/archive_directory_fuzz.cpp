// Feeds arbitrary bytes to the archive directory reader as an archive file,
// entering what it reads into the index and looking each name up again.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "archive/archive_index.h"
#include "archive/archive_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int lead = data[0] & 3;
  ArchiveReader reader;
  reader.file = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
  if (reader.file == nullptr) return 0;
  reader.length = static_cast<int64_t>(size - 1);
  WalkArchiveDirectory(reader, lead, [](const ArchiveDirectoryEntry& e) {
    InsertArchiveIndex(e.name, 0, e.kind, e.memberOffset, e.storedSize, e.originalSize);
    const ArchiveEntry* found = LookupArchiveIndex(e.name);
    if (found == nullptr || found->memberOffset < 0 || found->storedSize < 0) __builtin_trap();
    return false;
  });
  ClearArchiveIndex();
  return 0;
}
