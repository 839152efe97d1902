// ReadSoundFile: script names go through the platform's name mapping, host
// paths are opened as they are; either within the sound files' bound.
#include "media/sound_files.h"

#include "platform/game_files.h"

std::optional<std::string> ReadSoundFile(const std::string& path, bool hostPath) {
  constexpr auto kind = platform::GameFileKind::kSound;
  return hostPath ? platform::ReadGameFileCopy(path, kind) : platform::ReadGameFile(path, kind);
}
