// The in-memory index of every archive member, built once at the first reset
// with archives on; from then on lookups need no disk access.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ArchiveEntry {
  std::string name;         // folded to lower case ('A'..'Z' only)
  uint32_t archiveNumber = 0;  // index into indexedArchivePaths
  uint8_t kind = 0;
  int32_t memberOffset = 0;  // data start + offset, without the lead bytes
  int32_t storedSize = 0;
  int32_t originalSize = 0;
};

// Entries in insertion order, so for equal names the first inserted wins.
struct ArchiveBucket {
  std::vector<ArchiveEntry> entries;
};

inline constexpr int kArchiveBucketCount = 256;

struct ArchiveIndex {
  ArchiveBucket buckets[kArchiveBucketCount];
  // Set when the build starts; never cleared by the engine.
  uint8_t archiveIndexBuilt = 0;
  // The path each indexed archive number was read from. Numbers from 10 up
  // with an archive folder are real archives there, so members are read from
  // the archive they were indexed from whatever their number.
  std::vector<std::string> indexedArchivePaths;
};

extern ArchiveIndex archiveIndex;

// Sum of each folded byte (as a signed 8-bit value) times its position; the
// bucket is the sum's low byte.
int ArchiveBucketOf(std::string_view foldedName);

void AppendArchiveBucket(ArchiveBucket& bucket, ArchiveEntry entry);
void InsertArchiveIndex(std::string_view name, uint32_t archiveNumber, uint8_t kind, int32_t memberOffset,
                        int32_t storedSize, int32_t originalSize);
// The caller has turned '/' into '\\'; the index folds case itself.
const ArchiveEntry* LookupArchiveIndex(std::string_view name);

// Reads "arc.oma", "arc1.oma" ... in order until one is missing or cut
// short; the entries read so far stay. Does nothing once built.
void BuildArchiveIndex();

// Empties the index and clears archiveIndexBuilt: for tests and tools only.
void ClearArchiveIndex();
