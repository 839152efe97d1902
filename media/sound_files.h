// Reading a whole sound file named by the script (game folder) or by a host
// path (a temporary copy), as the loaders and the Ogg player need it; nothing
// when it is missing or longer than any sound the engine plays.
#pragma once

#include <optional>
#include <string>

std::optional<std::string> ReadSoundFile(const std::string& path, bool hostPath);
