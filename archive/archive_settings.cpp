// Archive settings set by the define-block commands, and the name rules that
// every archive lookup shares.
#include "archive/archive_settings.h"

#include <cstdio>

#include "platform/encoding.h"

int ArchiveLeadLength() {
  // om2 alone gives 1, om3 alone gives 2, and both give 3.
  return (archiveSettings.archiveHeaderSkip[0] ? 1 : 0) + (archiveSettings.archiveHeaderSkip[1] ? 2 : 0);
}

std::string ArchivePath(std::string_view folder, unsigned number) {
  // 24 bytes hold "arc", the ten digits of the largest unsigned value, ".oma" and the NUL.
  char file[24];
  if (number == 0) {
    std::snprintf(file, sizeof file, "arc.oma");
  } else {
    std::snprintf(file, sizeof file, "arc%u.oma", number);
  }
  // An empty folder means the current directory, so the bare file name is returned.
  if (folder.empty()) return file;
  std::string path(folder);
  path += '\\';
  path += file;
  return path;
}

std::string LowerAsciiLetters(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

std::string FoldArchiveName(std::string_view name) {
  std::string folded = LowerAsciiLetters(name);
  for (char& c : folded)
    if (c == '/') c = '\\';
  return folded;
}

// The string is walked character by character from its start, because a 0x5C trail byte can only
// be told apart from a backslash by knowing where each character begins. Example: a lead byte
// followed by 0x5C at the end makes the last character start two bytes back, so nothing is
// removed.
std::string StripTrailingBackslash(std::string_view folder) {
  size_t i = 0;
  size_t lastStart = std::string_view::npos;
  while (i < folder.size()) {
    lastStart = i;
    i += platform::IsSjisLeadByte(static_cast<unsigned char>(folder[i])) ? 2 : 1;
  }
  if (lastStart != std::string_view::npos && lastStart == folder.size() - 1 && folder[lastStart] == '\\')
    folder.remove_suffix(1);
  return std::string(folder);
}

void SwitchArchivesOn(int leadBytes) {
  // The flags only accumulate: om2 then om3 sets both, giving three lead bytes, and lead 0 sets
  // neither.
  archiveSettings.archivesOn = 1;
  if (leadBytes == 1) archiveSettings.archiveHeaderSkip[0] = 1;
  if (leadBytes == 2) archiveSettings.archiveHeaderSkip[1] = 1;
}
