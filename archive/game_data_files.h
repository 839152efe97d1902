// ReadGameDataFile: a data file the script names, from the game folder or,
// when it is not there, from the archives, read whole within its kind's bound.
#pragma once

#include <optional>
#include <string>

#include "platform/game_files.h"

// The file's bytes; nothing when it is missing, unreadable or longer than its
// kind allows. `found` (when given) tells a missing file from one that could
// not be read: true when the game folder or an archive holds the name.
std::optional<std::string> ReadGameDataFile(const std::string& name, platform::GameFileKind kind,
                                            bool* found = nullptr);
