// ReadGameDataFile: the loose file first, else an archive member through a
// temporary copy that is gone again when this returns.
#include "archive/game_data_files.h"

#include "archive/extraction.h"
#include "archive/temp_copy.h"
#include "platform/files.h"

std::optional<std::string> ReadGameDataFile(const std::string& name, platform::GameFileKind kind, bool* found) {
  if (found) *found = true;
  if (platform::FileExists(name)) return platform::ReadGameFile(name, kind);
  std::string path = name;
  if (ExtractToTempFile(path) != 1) {
    if (found) *found = false;
    return std::nullopt;
  }
  std::optional<std::string> bytes = platform::ReadGameFileCopy(path, kind);
  RemoveTempCopy(path);
  return bytes;
}
