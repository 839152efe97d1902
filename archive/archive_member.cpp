// Member data of engine archives: the archive opened, its length taken and
// the member's declared size checked against it before the seek.
#include "archive/archive_member.h"

#include "archive/archive_settings.h"
#include "platform/files.h"

// Compares size with the room left after dataPosition instead of adding the two, so no sum can
// overflow. Example: in a 1000-byte archive, data at 990 with size 10 fits, but size 11 does not.
bool ArchiveMemberFits(int64_t archiveLength, int64_t dataPosition, int64_t size) {
  return dataPosition >= 0 && size >= 0 && dataPosition <= archiveLength && size <= archiveLength - dataPosition;
}

MemberOpen OpenArchiveMember(std::string_view archivePath, int32_t memberOffset, int64_t size, FILE** file) {
  *file = nullptr;
  FILE* archive = platform::OpenFile(archivePath, "rb");
  if (archive == nullptr) return MemberOpen::kNoArchive;
  // The offset is widened to 64 bits before the lead length (0 to 3) is added, so an offset near
  // INT32_MAX cannot wrap.
  const int64_t dataPosition = static_cast<int64_t>(memberOffset) + ArchiveLeadLength();
  long length = -1;
  // If the seek or ftell fails, length stays -1 and the member is reported as kNoArchive without
  // any size check.
  if (std::fseek(archive, 0, SEEK_END) == 0) length = std::ftell(archive);
  MemberOpen result = MemberOpen::kNoArchive;
  if (length >= 0) {
    result = ArchiveMemberFits(length, dataPosition, size) ? MemberOpen::kOpened : MemberOpen::kBeyondFile;
  }
  if (result == MemberOpen::kOpened && std::fseek(archive, static_cast<long>(dataPosition), SEEK_SET) != 0) {
    result = MemberOpen::kNoArchive;
  }
  // Only an opened result hands the stream to the caller. Every other outcome closes it here, so
  // callers never close anything on failure.
  if (result == MemberOpen::kOpened) {
    *file = archive;
  } else {
    std::fclose(archive);
  }
  return result;
}
