// The member lookup: the index when built, else a sequential scan of
// "arc.oma" to "arc9.oma" in the archive folder and then the second folder.
#include "archive/archive_lookup.h"

#include <cstring>

#include "archive/archive_index.h"
#include "archive/archive_reader.h"
#include "archive/archive_settings.h"
#include "platform/files.h"

namespace {

// Outcomes of scanning one folder: kCutShort means an archive's directory ended early, and the
// lookup then gives up instead of trying further archives.
enum class Scan { kFound, kNotFound, kCutShort };

// Stored names are compared as stored: only the request is folded.
Scan ScanFolder(std::string_view folder, const std::string& folded, ArchiveEntryLocation* found) {
  // Numbers are tried in order and the scan stops at the first archive that cannot be opened: if
  // arc2.oma is missing, arc3.oma is never read.
  for (unsigned number = 0; number <= 9; ++number) {
    std::string path = ArchivePath(folder, number);
    ArchiveReader reader;
    if (!OpenArchiveFile(reader, path, "rb")) return Scan::kNotFound;
    DirectoryWalk walk = WalkArchiveDirectory(reader, ArchiveLeadLength(), [&](const ArchiveDirectoryEntry& e) {
      if (e.name != folded) return false;
      *found = {e.kind, e.memberOffset, e.storedSize, e.originalSize, path};
      return true;
    });
    if (walk == DirectoryWalk::kStopped) return Scan::kFound;
    if (walk == DirectoryWalk::kCutShort) return Scan::kCutShort;
  }
  return Scan::kNotFound;
}

}  // namespace

// Returns the member's offset and fills found, or returns -1 when no archive holds the name.
int32_t FindArchiveEntry(std::string_view name, ArchiveEntryLocation* found) {
  ArchiveEntryLocation location;
  if (archiveIndex.archiveIndexBuilt) {
    // With the index built, slashes become backslashes before the lookup. Names missing from the
    // index are looked for only in the second folder.
    std::string request(name);
    for (char& c : request)
      if (c == '/') c = '\\';
    if (const ArchiveEntry* entry = LookupArchiveIndex(request)) {
      *found = {entry->kind, entry->memberOffset, entry->storedSize, entry->originalSize,
                archiveIndex.indexedArchivePaths[entry->archiveNumber]};
      return entry->memberOffset;
    }
    if (archiveSettings.archiveDir2.empty()) return -1;
    if (ScanFolder(archiveSettings.archiveDir2, FoldArchiveName(name), &location) != Scan::kFound) return -1;
    *found = std::move(location);
    return found->memberOffset;
  }
  std::string folded = FoldArchiveName(name);
  Scan scan = ScanFolder(archiveSettings.archiveDir, folded, &location);
  // The second folder is scanned only after a plain miss in the first, never after a cut-short
  // archive, and not when both folders are the same.
  if (scan == Scan::kNotFound && !archiveSettings.archiveDir2.empty() &&
      archiveSettings.archiveDir2 != archiveSettings.archiveDir)
    scan = ScanFolder(archiveSettings.archiveDir2, folded, &location);
  if (scan != Scan::kFound) return -1;
  *found = std::move(location);
  return found->memberOffset;
}

// The exported C lookup. It returns 1 and fills whichever outputs are non-null: the path resolved
// to an existing host file, falling back to the stored path, the member offset and the original
// size. A path of kOmaGetFilePathSize bytes or more returns 0; memcpy also copies the terminator.
extern "C" int OMAGetFile(const char* name, char* archivePathOut, int* offsetOut, int* sizeOut) {
  if (name == nullptr) return 0;
  ArchiveEntryLocation location;
  if (FindArchiveEntry(name, &location) < 0) return 0;
  std::string hostPath = platform::ResolveExistingFile(location.archivePath).value_or(location.archivePath);
  if (hostPath.size() >= kOmaGetFilePathSize) return 0;
  if (archivePathOut != nullptr) std::memcpy(archivePathOut, hostPath.c_str(), hostPath.size() + 1);
  if (offsetOut != nullptr) *offsetOut = location.memberOffset;
  if (sizeOut != nullptr) *sizeOut = location.originalSize;
  return 1;
}
