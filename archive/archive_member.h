// Reaching one member's data inside its archive. A directory's sizes are
// believed only as far as the file backs them, before anything is allocated.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

// True when `size` bytes from `dataPosition` (the member offset plus the
// lead length) lie within an archive of `archiveLength` bytes.
bool ArchiveMemberFits(int64_t archiveLength, int64_t dataPosition, int64_t size);

enum class MemberOpen {
  kOpened,      // *file is the archive positioned at the member's data
  kNoArchive,   // the archive cannot be opened or positioned
  kBeyondFile,  // the directory declares more bytes than the file holds there
};

// Opens the archive ("rb") at the data of a member of an engine archive
// (memberOffset without the lead bytes), refusing one whose `size` bytes
// would run past the end of the file. The caller closes *file.
MemberOpen OpenArchiveMember(std::string_view archivePath, int32_t memberOffset, int64_t size, FILE** file);
