// Files named by scripts. Names use '\' or '/' and any letter case, relative to
// the game folder (the current directory); each component is matched without
// regard to ASCII case, as the original file system does, and Shift-JIS names
// are tried converted to UTF-8 as well as byte for byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace platform {

// Longest script name the mapping looks at; longer names are never found.
constexpr size_t kMaxScriptPathLength = 4096;

// A script name confined to the game folder, as components from it.
struct ScriptPathParts {
  std::vector<std::string> components;
  bool endsWithSeparator = false;
  bool climbed = false;  // the name held a ".." (resolved inside the folder)
};

// ConfineScriptPath: the one gate between a file name that a game gives and
// the host file system. Scripts (the file commands, image and sound loads,
// archives and `arc` rows, plug-ins, `savedir`) and save files (the names
// they carry, and the save folder joined with a save's file name) are game
// data from strangers, so no such name may reach a file outside the game
// folder. Every function below resolves its name through this one, and any
// code that opens, creates, tests or removes a file for a game must do the
// same (temporary copies the engine makes itself are host paths and need not).
//
// The name is split at '\' and '/' but never inside a double-byte character
// (whose second byte may be 0x5C); empty and "." components are dropped and
// ".." removes the component before it, by the text alone, from the game
// folder, as Windows resolves a relative name. Nothing when the name is
// empty, over-long, absolute, has a drive letter, holds a NUL, names the
// game folder itself, or climbs above it at any point ("a\..\..\x",
// "..\game\x"): callers then
// behave as for a missing file (reads find nothing, writes fail). A ".."
// that stays inside ("sub\..\x.txt") is kept working. The host paths the
// functions below give, open or remove are then resolved beneath the game
// folder (platform/open_beneath.h): a symbolic link whose target leads out
// of it is a missing file too, one that stays inside is followed.
std::optional<ScriptPathParts> ConfineScriptPath(std::string_view name);

// Host path of an existing regular file, or nothing.
std::optional<std::string> ResolveExistingFile(std::string_view scriptName);
// Host path of an existing directory, or nothing.
std::optional<std::string> ResolveExistingDirectory(std::string_view scriptName);
// Host path at which a file of that name is to be created or replaced: an
// existing entry of any case is reused, the folders must exist, and a new
// last component is converted from Shift-JIS to UTF-8 when it is valid.
std::optional<std::string> ResolvePathForWriting(std::string_view scriptName);

bool FileExists(std::string_view scriptName);

// At most maxBytes from the start: a file longer than its layout allows is
// read as its first part, never whole. Whole reads of a game's data files
// are platform/game_files.h.
std::optional<std::string> ReadFileBinary(std::string_view scriptName, size_t maxBytes);
// At most maxBytes of an open file (fd < 0 gives nothing); the descriptor is
// closed either way.
std::optional<std::string> ReadOpenFile(int fd, size_t maxBytes);

// Replaces the file atomically: the data go to a temporary file beside it,
// are flushed, and the temporary file is renamed over the old one, so a
// failed write leaves the old file intact. False on any failure.
bool WriteFileAtomic(std::string_view scriptName, std::string_view data);

// Opens a file for C stdio ("r", "rb", "w", "wb", "a", "ab", "r+b"); reading
// modes need an existing file. Null on failure.
FILE* OpenFile(std::string_view scriptName, const char* mode);

bool RemoveFile(std::string_view scriptName);

// Modification time as seconds since the epoch, or nothing.
std::optional<int64_t> FileModifiedTime(std::string_view scriptName);
// The same in local time (seconds and weekday included), or nothing.
std::optional<LocalDateTime> FileModifiedLocalTime(std::string_view scriptName);

// Host (absolute or relative) paths, used by the platform itself.
bool WriteHostFileAtomic(const std::string& hostPath, std::string_view data);
// Removes the temporary files of replacements that never finished (a killed
// process) from the folder: our own regular files named as they are named.
// Only for a process that holds the single-instance lock, so that no other
// writer's file is taken.
void RemoveLeftoverTempFiles(const std::string& hostFolder);

}  // namespace platform
