// ExtractToTempFile: engine archives first (kinds stored and LZSS), then each
// `arc` row through its extractor plug-in or the built-in plain reader.
#include "archive/extraction.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "archive/archive_files.h"
#include "archive/archive_lookup.h"
#include "archive/archive_member.h"
#include "archive/archive_reader.h"
#include "archive/archive_settings.h"
#include "archive/lzss_decoder.h"
#include "archive/temp_copy.h"
#include "archive/texts.h"
#include "core/dll_cache.h"
#include "core/error_captions.h"
#include "core/main_window.h"
#include "platform/files.h"
#include "platform/ombrel_plugin_abi.h"

// Rows added since the last clear; AddExtractorRow compares it with kMaxExtractorRows.
int32_t extractorCount = 0;

namespace {

constexpr const char* kCannotOpen = kArchiveCannotOpen;

constexpr uint8_t kKindStored = 0;
constexpr uint8_t kKindSpb = 1;
constexpr uint8_t kKindLzss = 2;
constexpr unsigned kFileInfoFlags = 0x80;

// Copies at most `size` bytes: only those the file really has. False when
// a write fails.
bool CopyBytes(FILE* from, FILE* to, int64_t size) {
  char buffer[16384];
  while (size > 0) {
    size_t want = size < static_cast<int64_t>(sizeof buffer) ? static_cast<size_t>(size) : sizeof buffer;
    size_t got = std::fread(buffer, 1, want, from);
    // A read that returns nothing ends the copy with true, so only a failed write makes the result
    // false.
    if (got == 0) return true;
    if (std::fwrite(buffer, 1, got, to) != got) return false;
    size -= static_cast<int64_t>(got);
  }
  return true;
}

// Closes a copy just written; one that was not written whole (a full or
// unwritable temporary folder) is removed, so no caller reads a cut copy.
bool FinishTempCopy(FILE* output, bool complete, const std::string& copyPath) {
  // An error from any earlier write also marks the copy incomplete. fclose can fail while flushing
  // buffered bytes, so both are checked before the copy is kept.
  if (std::ferror(output)) complete = false;
  if (std::fclose(output) != 0) complete = false;
  if (!complete) RemoveTempCopy(copyPath);
  return complete;
}

// The entry has already been found. The member is opened, then copied or decoded into a temporary
// file named after the request's file-name part, and path is replaced only on success.
int ExtractFromEngineArchive(const std::string& request, const ArchiveEntryLocation& at, std::string& path) {
  std::string_view fileName = FileNamePart(request);
  if (!IsExtractableFileName(fileName)) return 0;
  if (at.kind == kKindSpb) ReportErrorFormat(kCaptionError, kCannotOpen, path.c_str());
  FILE* input = nullptr;
  const MemberOpen opened = OpenArchiveMember(at.archivePath, at.memberOffset, at.storedSize, &input);
  if (opened == MemberOpen::kNoArchive) ReportErrorFormat(kCaptionError, kCannotOpen, path.c_str());
  // Returns before any temporary file exists, so there is nothing to remove.
  if (opened == MemberOpen::kBeyondFile) return 0;  // the directory claims more than the file holds
  std::string copyPath;
  FILE* output = CreateTempCopy(tempDirPath, fileName, &copyPath);
  if (output == nullptr) {
    std::fclose(input);
    ReportErrorFormat(kCaptionError, kCannotOpen, path.c_str());
  }
  bool complete = true;
  // archiveFiles is the shared state the LZSS decoder reads its input and output streams from. It
  // is set just for the decode and cleared afterwards.
  archiveFiles = {output, input};
  if (at.kind == kKindLzss) {
    // For LZSS members, completeness rests on the stream checks in FinishTempCopy. The decoder
    // reads at most storedSize bytes of the member.
    DecodeLzssToFile(at.storedSize);
  } else if (at.kind == kKindStored) {
    complete = CopyBytes(input, output, at.originalSize);
  }
  archiveFiles = {};
  std::fclose(input);
  if (!FinishTempCopy(output, complete, copyPath)) return 0;
  path = copyPath;
  return 1;
}

// The plug-in is asked twice: GetFileInfo for the member's position, then GetFile to write the
// member. A missing proc, a nonzero status or a zero position gives 0, so the caller tries its
// next row.
int ExtractWithPlugin(const std::string& archive, const std::string& dll, const std::string& request,
                      std::string& path) {
  auto getFileInfo = reinterpret_cast<GetFileInfoProc>(GetPluginProc(dll.c_str(), "GetFileInfo"));
  if (getFileInfo == nullptr) return 0;
  // The plug-in opens the archive itself: only one inside the game folder.
  std::optional<std::string> resolved = platform::ResolveExistingFile(archive);
  if (!resolved) return 0;
  const std::string& hostArchive = *resolved;
  unsigned char info[OMBREL_FILE_INFO_SIZE] = {};
  if (getFileInfo(hostArchive.c_str(), 0, request.c_str(), kFileInfoFlags, info) != 0) return 0;
  const unsigned char* p = info + OMBREL_FILE_INFO_POSITION_OFFSET;
  // Little-endian read: bytes 10 02 00 00 give 0x210 = 528. The top byte is widened before its
  // shift so it never lands in an int's sign bit.
  uint32_t position = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  if (position == 0) return 0;
  auto getFile = reinterpret_cast<GetFileProc>(GetPluginProc(dll.c_str(), "GetFile"));
  if (getFile == nullptr) return 0;
  std::string_view fileName = FileNamePart(request);
  if (!IsExtractableFileName(fileName)) return 0;
  // The plug-in writes under the member's own name: a fresh folder keeps it
  // from meeting a copy already in use.
  std::string folder = CreateTempSubfolder(tempDirPath);
  if (folder.empty()) return 0;
  int result = getFile(hostArchive.c_str(), static_cast<long>(position), folder.c_str(), 0, nullptr, 0);
  std::string copyPath;
  // The plug-in's output is moved into tempDirPath under the member's name. The subfolder is
  // removed whether or not that move succeeds.
  bool adopted = result == 0 && AdoptTempCopy(folder + std::string(fileName), tempDirPath, fileName, &copyPath);
  RemoveTempSubfolder(folder);
  if (!adopted) return 0;
  path = copyPath;
  return 1;
}

}  // namespace

void AddExtractorRow(std::string_view row) {
  // The check runs before the append, with 50 rows already present.
  if (extractorCount >= kMaxExtractorRows) ReportError(kCaptionError, kTooManyExtractors);
  // Only ASCII letters are lowered, so the bytes of double-byte characters stay as written.
  extractorPlugins.push_back(LowerAsciiLetters(row));
  ++extractorCount;
}

void ClearExtractorRows() {
  // Both are reset together: AddExtractorRow tests the count, while ExtractToTempFile walks the
  // vector.
  extractorPlugins.clear();
  extractorCount = 0;
}

int ExtractToTempFile(std::string& path) {
  std::string request = path;
  // Only slashes change here. Case folding is left to each lookup.
  for (char& c : request)
    if (c == '/') c = '\\';
  ArchiveEntryLocation at;
  // A found entry settles the request: its result is returned even when it is 0, and the `arc`
  // rows are not tried. When archivesOn is set, the engine archives come before every row.
  if (archivesOn && FindArchiveEntry(request, &at) >= 0) return ExtractFromEngineArchive(request, at, path);
  for (const std::string& row : extractorPlugins) {
    size_t bar = row.find('|');
    if (bar == std::string::npos) continue;  // a row without a DLL part names nothing to use
    std::string archive = row.substr(0, bar);
    std::string dll = row.substr(bar + 1);
    // Rows are matched on the DLL's file-name part alone, so a row naming the built-in reader in
    // any folder loads no DLL.
    if (FileNamePart(dll) == kPlainArchiveReaderName) {
      std::string written;
      if (ExtractFromPlainArchive(archive, request, tempDirPath, &written) == 1) {
        path = written;
        return 1;
      }
      // A failed plain read, including a cut directory (-1), moves on to the next row.
      continue;
    }
    if (ExtractWithPlugin(archive, dll, request, path)) return 1;
  }
  return 0;
}

// These archives have no lead bytes, and each entry is a name, an offset and a size with no kind,
// so members are copied as they are.
int ExtractFromPlainArchive(std::string_view archive, std::string_view name, const std::string& folder,
                            std::string* written) {
  std::string folded = FoldArchiveName(name);
  ArchiveReader reader;
  if (!OpenArchiveFile(reader, archive, "rb")) return 0;
  uint32_t count = 0, dataStart = 0;
  // The header is read from byte 0: the engine's lead length does not apply here.
  if (!ReadArchiveUInt16(reader, &count) || !ReadArchiveUInt32(reader, &dataStart)) return -1;
  std::string entryName;
  for (uint32_t i = 0; i < count; ++i) {
    bool tooLong = false;
    uint32_t offset = 0, size = 0;
    if (!ReadArchiveName(reader, &entryName, &tooLong) || !ReadArchiveUInt32(reader, &offset) ||
        !ReadArchiveUInt32(reader, &size))
      return -1;
    // Only an exact match with the folded request counts, and the first matching entry is used.
    if (tooLong || entryName != folded) continue;
    // Summed in 64 bits, so a large data start plus offset does not wrap.
    const int64_t dataPosition = static_cast<int64_t>(dataStart) + offset;
    std::string_view fileName = FileNamePart(folded);
    std::string copyPath;
    FILE* output = CreateTempCopy(folder, fileName, &copyPath);
    if (output == nullptr) return 0;
    // The copy file is created before the seek, so a failed seek still passes through
    // FinishTempCopy and the empty copy is removed.
    bool complete = std::fseek(reader.file, static_cast<long>(dataPosition), SEEK_SET) == 0 &&
                    CopyBytes(reader.file, output, size);
    if (!FinishTempCopy(output, complete, copyPath)) return 0;
    *written = copyPath;
    return 1;
  }
  // When every entry has been read and none matches, the result is 0, the same as for an archive
  // that cannot be opened.
  return 0;
}
