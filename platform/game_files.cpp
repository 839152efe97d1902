// ReadGameFile and its text and host-path forms: one bounded read for every
// kind of game data file.
#include "platform/game_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "platform/files.h"
#include "platform/open_beneath.h"

namespace platform {
namespace {

// Far beyond any real file of the kind: a game's whole script is a few MB; no
// picture the loader decodes (2^28 bytes of pixels at most) has a file twice
// that long; the music stream takes at most 1 GiB of input.
constexpr size_t kLargestGameFile[] = {
    size_t{256} << 20,  // kScript
    size_t{512} << 20,  // kPicture
    size_t{1} << 30,    // kSound
    size_t{16} << 20,   // kCursor
    size_t{1} << 20,    // kSettings
};

// Reads the open file whole, or nothing when it is longer than maxBytes; the
// descriptor is closed either way. Its length is checked before anything is
// read, and one byte past the bound tells a file that grew since.
std::optional<std::string> ReadWhole(int fd, size_t maxBytes) {
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || static_cast<uint64_t>(status.st_size) > maxBytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::optional<std::string> data = ReadOpenFile(fd, maxBytes + 1);
  if (data && data->size() > maxBytes) return std::nullopt;
  return data;
}

}  // namespace

size_t LargestGameFile(GameFileKind kind) { return kLargestGameFile[static_cast<size_t>(kind)]; }

std::optional<std::string> ReadGameFile(std::string_view scriptName, GameFileKind kind) {
  const std::optional<std::string> path = ResolveExistingFile(scriptName);
  if (!path) return std::nullopt;
  return ReadWhole(OpenBeneath(*path, O_RDONLY | O_CLOEXEC), LargestGameFile(kind));
}

std::optional<std::string> ReadGameTextFile(std::string_view scriptName, GameFileKind kind) {
  const std::optional<std::string> raw = ReadGameFile(scriptName, kind);
  if (!raw) return std::nullopt;
  std::string text;
  text.reserve(raw->size());
  for (size_t i = 0; i < raw->size(); ++i) {
    const char c = (*raw)[i];
    if (c == 0x1A) break;
    if (c == '\r' && i + 1 < raw->size() && (*raw)[i + 1] == '\n') continue;
    text.push_back(c);
  }
  return text;
}

std::optional<std::string> ReadGameFileCopy(const std::string& hostPath, GameFileKind kind) {
  return ReadWhole(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC), LargestGameFile(kind));
}

}  // namespace platform
