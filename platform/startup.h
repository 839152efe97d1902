// What a backend's main() sets before it calls the program entry: the game
// folder and where the per-user lock and temporary folder live.
#pragma once

#include <optional>
#include <string>

namespace platform {

void SetGameFolder(const std::string& hostPath);
// The folder of the path the program was started by (argv[0]), searched in
// PATH when it has no '/'; a final symbolic link is not followed, so a link
// to the binary inside a game folder plays that game. Empty when unknown.
std::string FolderOfStartPath(const char* argv0);

// Overrides for tests and parallel runs (default: $XDG_RUNTIME_DIR, else /tmp).
void SetInstanceLockDirectory(const std::string& hostPath);
void SetTempRoot(const std::string& hostPath);

}  // namespace platform
