// Building and searching the archive index: 256 buckets chosen by a
// position-weighted byte sum of the lower-cased name.
#include "archive/archive_index.h"

#include "archive/archive_reader.h"
#include "archive/archive_settings.h"

namespace {

// Without an archive folder the current directory holds numbers 0 to 9 and
// the `addomadir` folder's "arc.oma" is number 10; with one there is no
// upper bound. An empty path ends the build.
std::string IndexedArchivePath(uint32_t number) {
  if (!archiveSettings.archiveDir.empty()) return ArchivePath(archiveSettings.archiveDir, number);
  if (number <= 9) return ArchivePath("", number);
  if (number == 10 && !archiveSettings.archiveDir2.empty()) return ArchivePath(archiveSettings.archiveDir2, 0);
  return {};
}

}  // namespace

int ArchiveBucketOf(std::string_view foldedName) {
  uint32_t sum = 0;
  for (size_t i = 0; i < foldedName.size(); ++i)
    sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(foldedName[i])) * static_cast<int32_t>(i));
  return static_cast<uint8_t>(sum);
}

void AppendArchiveBucket(ArchiveBucket& bucket, ArchiveEntry entry) { bucket.entries.push_back(std::move(entry)); }

void InsertArchiveIndex(std::string_view name, uint32_t archiveNumber, uint8_t kind, int32_t memberOffset,
                        int32_t storedSize, int32_t originalSize) {
  ArchiveEntry entry{LowerAsciiLetters(name), archiveNumber, kind, memberOffset, storedSize, originalSize};
  int bucket = ArchiveBucketOf(entry.name);
  AppendArchiveBucket(archiveIndex.buckets[bucket], std::move(entry));
}

const ArchiveEntry* LookupArchiveIndex(std::string_view name) {
  std::string folded = LowerAsciiLetters(name);
  for (const ArchiveEntry& entry : archiveIndex.buckets[ArchiveBucketOf(folded)].entries)
    if (entry.name == folded) return &entry;
  return nullptr;
}

void BuildArchiveIndex() {
  if (archiveIndex.archiveIndexBuilt) return;
  archiveIndex.archiveIndexBuilt = 1;
  for (uint32_t number = 0;; ++number) {
    std::string path = IndexedArchivePath(number);
    ArchiveReader reader;
    if (path.empty() || !OpenArchiveFile(reader, path, "rb")) return;
    archiveIndex.indexedArchivePaths.push_back(path);
    DirectoryWalk walk = WalkArchiveDirectory(reader, ArchiveLeadLength(), [number](const ArchiveDirectoryEntry& e) {
      InsertArchiveIndex(e.name, number, e.kind, e.memberOffset, e.storedSize, e.originalSize);
      return false;
    });
    if (walk == DirectoryWalk::kCutShort) return;
  }
}

void ClearArchiveIndex() {
  for (ArchiveBucket& bucket : archiveIndex.buckets) bucket.entries.clear();
  archiveIndex.indexedArchivePaths.clear();
  archiveIndex.archiveIndexBuilt = 0;
}
