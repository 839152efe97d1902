// The directory reader of engine archives: a count, a data start counted
// from the end of the lead bytes, then name, kind, offset and two sizes.
#include "archive/archive_reader.h"

#include <cstdint>

#include "platform/files.h"

// The null check lets this run again on a closed reader. Both the destructor and OpenArchiveFile
// call it, and it resets length as well as the file.
void ArchiveReader::Close() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  length = 0;
}

// Any file the reader already holds is closed first. Modes beginning with 'w' skip the existence
// check. If the end cannot be found, length stays at the 0 that Close set, and the stream is
// rewound in either case.
int OpenArchiveFile(ArchiveReader& reader, std::string_view path, const char* mode) {
  reader.Close();
  if (mode[0] != 'w' && !platform::FileExists(path)) return 0;
  reader.file = platform::OpenFile(path, mode);
  if (reader.file == nullptr) return 0;
  if (std::fseek(reader.file, 0, SEEK_END) == 0) reader.length = std::ftell(reader.file);
  std::rewind(reader.file);
  return 1;
}

namespace {

// Reads the most significant byte first: bytes 01 02 give 0x0102 = 258. An end of file part way
// through leaves *value untouched.
int ReadBigEndian(ArchiveReader& reader, int bytes, uint32_t* value) {
  uint32_t result = 0;
  for (int i = 0; i < bytes; ++i) {
    int c = std::getc(reader.file);
    if (c == EOF) return 0;
    result = (result << 8) | static_cast<uint32_t>(c);
  }
  *value = result;
  return 1;
}

}  // namespace

int ReadArchiveUInt16(ArchiveReader& reader, uint32_t* value) { return ReadBigEndian(reader, 2, value); }
int ReadArchiveUInt32(ArchiveReader& reader, uint32_t* value) { return ReadBigEndian(reader, 4, value); }

int ReadArchiveName(ArchiveReader& reader, std::string* name, bool* tooLong) {
  name->clear();
  *tooLong = false;
  for (;;) {
    int c = std::getc(reader.file);
    if (c == EOF) return 0;
    // The NUL ends the name even when it was cut. Bytes past kMaxArchiveNameLength are still
    // consumed, so the kind byte after the name is read from the right place.
    if (c == 0) return 1;
    if (name->size() < kMaxArchiveNameLength) {
      name->push_back(static_cast<char>(c));
    } else {
      *tooLong = true;
    }
  }
}

DirectoryWalk WalkArchiveDirectory(ArchiveReader& reader, int lead,
                                   const std::function<bool(const ArchiveDirectoryEntry&)>& visit) {
  // The lead bytes are read rather than skipped with a seek, so a file shorter than its lead
  // counts as cut short.
  for (int i = 0; i < lead; ++i)
    if (std::getc(reader.file) == EOF) return DirectoryWalk::kCutShort;
  uint32_t count = 0;
  uint32_t dataStart = 0;
  if (!ReadArchiveUInt16(reader, &count) || !ReadArchiveUInt32(reader, &dataStart)) return DirectoryWalk::kCutShort;
  ArchiveDirectoryEntry entry;
  for (uint32_t i = 0; i < count; ++i) {
    bool tooLong = false;
    uint32_t offset = 0, stored = 0, original = 0;
    if (!ReadArchiveName(reader, &entry.name, &tooLong)) return DirectoryWalk::kCutShort;
    int kind = std::getc(reader.file);
    if (kind == EOF || !ReadArchiveUInt32(reader, &offset) || !ReadArchiveUInt32(reader, &stored) ||
        !ReadArchiveUInt32(reader, &original))
      return DirectoryWalk::kCutShort;
    // Summed in 64 bits: dataStart 0xFFFFFF00 plus offset 0x200 would wrap in 32 bits, but here it
    // exceeds INT32_MAX and the entry is skipped.
    uint64_t memberOffset = static_cast<uint64_t>(dataStart) + offset;
    // A skipped entry's fields have all been read already, so the next pass starts on the
    // following name.
    if (tooLong || memberOffset > INT32_MAX || stored > INT32_MAX || original > INT32_MAX) continue;
    entry.kind = static_cast<uint8_t>(kind);
    entry.memberOffset = static_cast<int32_t>(memberOffset);
    entry.storedSize = static_cast<int32_t>(stored);
    entry.originalSize = static_cast<int32_t>(original);
    // One entry object is rewritten on every pass, so a visitor must copy anything it wants to
    // keep.
    if (visit(entry)) return DirectoryWalk::kStopped;
  }
  return DirectoryWalk::kFinished;
}
