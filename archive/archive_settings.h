// Whether loaders look in the archives, how many lead bytes each archive
// begins with, the two archive folders, the archive file names in them and
// the extractor rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the define block sets up for the archives.
struct ArchiveSettings {
  // 1 after `oma`, `om2` or `om3`.
  int32_t archivesOn = 0;
  // [0] set by `om2` (one lead byte), [1] by `om3` (two); both: three.
  int32_t archiveHeaderSkip[2] = {0, 0};
  // Folder of the archives (`omadir`, emptied at every engine start; empty =
  // the current directory) and the second folder (`addomadir`; empty = none).
  // Folders of any length are kept whole.
  std::string archiveDir;
  std::string archiveDir2;
  // The `arc` rows in order, lower-cased: an archive path, '|', a DLL path;
  // emptied at every engine start.
  std::vector<std::string> extractorPlugins;
  int32_t extractorCount = 0;  // rows used
};

extern ArchiveSettings archiveSettings;

// The lead length every reader of an engine archive skips: 0 to 3.
int ArchiveLeadLength();

// "arc.oma" for number 0, "arc%d.oma" from 1; joined to a folder with '\\'.
std::string ArchivePath(std::string_view folder, unsigned number);

// The folding of requests: '/' to '\\' and 'A'..'Z' to lower case, byte by
// byte (trail bytes of double-byte characters are folded too).
std::string FoldArchiveName(std::string_view name);
// 'A'..'Z' to lower case only.
std::string LowerAsciiLetters(std::string_view text);

// A folder operand with one trailing backslash removed; a 0x5C that is the
// second byte of a double-byte character is part of the name and kept.
std::string StripTrailingBackslash(std::string_view folder);

// The command logic of `oma` (lead 0), `om2` (1) and `om3` (2).
void SwitchArchivesOn(int leadBytes);
