// Whole reads of a game's data files, each kind with the largest file the
// engine takes of it: a file a few KB on disk may claim gigabytes (a sparse
// file), so its length is checked before anything is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class GameFileKind {
  kScript,    // the numbered text files and the scrambled single file
  kPicture,   // BMP, JPEG, GIF and SPB pictures
  kSound,     // WAVE, Ogg, MP3, MIDI and the other music formats
  kCursor,    // `mousecursor` files
  kSettings,  // INI files, the registry store, config.txt
};

size_t LargestGameFile(GameFileKind kind);

// The whole file the script names (resolved as platform/files.h resolves it),
// or nothing when it is missing, unreadable or longer than its kind allows:
// its callers take that for a file they cannot open.
std::optional<std::string> ReadGameFile(std::string_view scriptName, GameFileKind kind);
// The same in text mode: CR LF becomes LF and a 0x1A byte ends the text.
std::optional<std::string> ReadGameTextFile(std::string_view scriptName, GameFileKind kind);
// The same for a host path: the engine's temporary copy of an archive member
// or a plug-in's output.
std::optional<std::string> ReadGameFileCopy(const std::string& hostPath, GameFileKind kind);

}  // namespace platform
