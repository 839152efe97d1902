// Feeds arbitrary bytes to the archive directory reader as an archive file,
// entering what it reads into the index, looking each name up again and
// reading each member as the loaders do, whatever sizes the directory claims.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "archive/archive_index.h"
#include "archive/archive_member.h"
#include "archive/archive_reader.h"
#include "archive/lzss_decoder.h"

namespace {

// A loader's read of one member: only a member the file holds is read, and
// what it allocates is bounded by the file, never by the directory's claims.
void ReadMember(ArchiveReader& reader, int lead, const ArchiveDirectoryEntry& e) {
  const int64_t dataPosition = static_cast<int64_t>(e.memberOffset) + lead;
  if (!ArchiveMemberFits(reader.length, dataPosition, e.storedSize)) return;
  if (e.storedSize > reader.length) __builtin_trap();
  const long directoryAt = std::ftell(reader.file);
  std::vector<uint8_t> stored(static_cast<size_t>(e.storedSize));
  std::fseek(reader.file, static_cast<long>(dataPosition), SEEK_SET);
  if (std::fread(stored.data(), 1, stored.size(), reader.file) != stored.size()) __builtin_trap();
  if (e.kind == 2 && LzssSizesPlausible(e.storedSize, e.originalSize)) {
    std::vector<uint8_t> original(static_cast<size_t>(e.originalSize) + kLzssBufferSlack);
    if (DecodeLzssBytes(stored.data(), stored.size(), original.data(), original.size()) > original.size())
      __builtin_trap();
  }
  std::fseek(reader.file, directoryAt, SEEK_SET);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int lead = data[0] & 3;
  ArchiveReader reader;
  reader.file = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
  if (reader.file == nullptr) return 0;
  reader.length = static_cast<int64_t>(size - 1);
  WalkArchiveDirectory(reader, lead, [&reader, lead](const ArchiveDirectoryEntry& e) {
    InsertArchiveIndex(e.name, 0, e.kind, e.memberOffset, e.storedSize, e.originalSize);
    const ArchiveEntry* found = LookupArchiveIndex(e.name);
    if (found == nullptr || found->memberOffset < 0 || found->storedSize < 0) __builtin_trap();
    ReadMember(reader, lead, e);
    return false;
  });
  ClearArchiveIndex();
  return 0;
}
