// Script file names mapped onto the host file system: either separator, any
// ASCII letter case per component, Shift-JIS names tried as UTF-8 and as raw
// bytes, every host path opened beneath the game folder. Atomic replacement
// keeps the old file when a write fails.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <vector>

#include "platform/encoding.h"
#include "platform/open_beneath.h"

namespace platform {
namespace {

// A replacement is written first to "<name>.tmp-<process>-<serial>"; earlier
// versions named it "<name>.tmp-" plus mkstemp's six letters.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr size_t kTempLetters = 6;

bool IsTempFileName(std::string_view name) {
  const size_t infix = name.rfind(kTempInfix);
  if (infix == std::string_view::npos || infix == 0) return false;
  const std::string_view tail = name.substr(infix + kTempInfix.size());
  const auto all = [](std::string_view text, int (*test)(int)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
  };
  const size_t dash = tail.find('-');
  if (dash != std::string_view::npos) return all(tail.substr(0, dash), isdigit) && all(tail.substr(dash + 1), isdigit);
  return tail.size() == kTempLetters && all(tail, isalnum);
}

std::string Join(const std::string& dir, const std::string& entry) {
  if (dir.empty() || dir == ".") return entry;
  return dir + "/" + entry;
}

// Stats a host path beneath the game folder: 0, or the errno of the open
// (ENOENT when nothing is there, EXDEV for a link that leads out).
int StatBeneath(const std::string& path, struct stat* st) {
  int fd = OpenBeneath(path, O_PATH);
  if (fd < 0) return errno;
  int result = ::fstat(fd, st) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

// The host spellings a script component may have: as given, and converted
// from Shift-JIS when that is valid and differs.
std::vector<std::string> Spellings(const std::string& component) {
  std::vector<std::string> result{component};
  if (auto utf8 = Cp932ToUtf8Strict(component); utf8 && *utf8 != component) result.push_back(*utf8);
  return result;
}

// The entry of `dir` that `component` names, or nothing.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& component) {
  auto spellings = Spellings(component);
  struct stat st;
  for (const auto& s : spellings)
    if (StatBeneath(Join(dir, s), &st) == 0) return s;
  int dirFd = OpenBeneath(dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY);
  DIR* d = dirFd < 0 ? nullptr : ::fdopendir(dirFd);
  if (!d) {
    if (dirFd >= 0) ::close(dirFd);
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry(e->d_name);
    for (const auto& s : spellings) {
      if (EqualsIgnoringAsciiCase(entry, s)) {
        found = std::string(entry);
        break;
      }
    }
    if (found) break;
  }
  ::closedir(d);
  return found;
}

enum class Want { File, Directory, Writable };

std::optional<std::string> Resolve(std::string_view scriptName, Want want) {
  auto split = ConfineScriptPath(scriptName);
  if (!split) return std::nullopt;
  const std::vector<std::string>* parts = &split->components;
  std::string dir = ".";
  for (size_t i = 0; i < parts->size(); ++i) {
    const std::string& component = (*parts)[i];
    bool last = i + 1 == parts->size();
    auto entry = FindEntry(dir, component);
    if (!entry) {
      if (!(last && want == Want::Writable)) return std::nullopt;
      // A new file: its name in UTF-8 when the script's name is valid Shift-JIS.
      entry = Cp932ToUtf8Strict(component).value_or(component);
    }
    std::string next = Join(dir, *entry);
    struct stat st;
    int error = StatBeneath(next, &st);
    // A link leading out of the game folder is refused, never created through.
    if (error != 0 && error != ENOENT) return std::nullopt;
    bool exists = error == 0;
    if (!last) {
      if (!exists || !S_ISDIR(st.st_mode)) return std::nullopt;
    } else if (want == Want::File) {
      if (!exists || !S_ISREG(st.st_mode)) return std::nullopt;
    } else if (want == Want::Directory) {
      if (!exists || !S_ISDIR(st.st_mode)) return std::nullopt;
    } else if (exists && S_ISDIR(st.st_mode)) {
      return std::nullopt;
    }
    dir = next;
  }
  return dir;
}

bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Tries at new names for the temporary file before a replace gives up.
constexpr int kTemporaryNameTries = 100;

// The data go to a new temporary file beside `name` in `dir`, are flushed,
// and the temporary file is renamed over `name` (removed on any failure).
bool ReplaceInFolder(int dir, const std::string& name, std::string_view data) {
  static std::atomic<unsigned> serial{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < kTemporaryNameTries; ++attempt) {
    temporary = name + std::string(kTempInfix) + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::renameat(dir, temporary.c_str(), dir, name.c_str()) == 0;
  if (!ok) ::unlinkat(dir, temporary.c_str(), 0);
  return ok;
}

// open(2) flags of a C stdio mode ("r", "w+", "ab", "wx", ...), or nothing.
std::optional<int> OpenFlags(const std::string& mode) {
  if (mode.empty()) return std::nullopt;
  bool update = mode.find('+') != std::string::npos;
  int flags;
  switch (mode[0]) {
    case 'r': flags = update ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return std::nullopt;
  }
  if (mode.find('x') != std::string::npos) flags |= O_EXCL;
  return flags;
}

}  // namespace

std::optional<ScriptPathParts> ConfineScriptPath(std::string_view name) {
  if (name.empty() || name.size() > kMaxScriptPathLength) return std::nullopt;
  if (name[0] == '\\' || name[0] == '/') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;
  ScriptPathParts parts;
  std::string current;
  bool outside = false;
  auto endComponent = [&] {
    if (current == "..") {
      parts.climbed = true;
      if (parts.components.empty()) outside = true;
      else parts.components.pop_back();
    } else if (!current.empty() && current != ".") {
      parts.components.push_back(std::move(current));
    }
    current.clear();
  };
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == 0) return std::nullopt;
    parts.endsWithSeparator = false;
    // A lead byte takes only a real trail byte: `\` can be one, `/` cannot,
    // so a stray lead byte never hides a separator.
    if (IsSjisLeadByte(c) && i + 1 < name.size() && IsSjisTrailByte(static_cast<unsigned char>(name[i + 1]))) {
      current.push_back(name[i]);
      current.push_back(name[++i]);
      continue;
    }
    if (c == '\\' || c == '/') {
      endComponent();
      if (outside) return std::nullopt;
      parts.endsWithSeparator = true;
      continue;
    }
    current.push_back(name[i]);
  }
  endComponent();
  if (outside || parts.components.empty()) return std::nullopt;
  return parts;
}

std::optional<std::string> ResolveExistingFile(std::string_view scriptName) { return Resolve(scriptName, Want::File); }

std::optional<std::string> ResolveExistingDirectory(std::string_view scriptName) {
  return Resolve(scriptName, Want::Directory);
}

std::optional<std::string> ResolvePathForWriting(std::string_view scriptName) {
  return Resolve(scriptName, Want::Writable);
}

bool FileExists(std::string_view scriptName) { return ResolveExistingFile(scriptName).has_value(); }

std::optional<std::string> ReadOpenFile(int fd, size_t maxBytes) {
  if (fd < 0) return std::nullopt;
  std::string data;
  // Sized once from the file: a music file of megabytes is not copied over
  // and over as the string grows.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    data.reserve(std::min(static_cast<size_t>(status.st_size), maxBytes));
  }
  char buffer[65536];
  while (data.size() < maxBytes) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - data.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

std::optional<std::string> ReadFileBinary(std::string_view scriptName, size_t maxBytes) {
  auto path = ResolveExistingFile(scriptName);
  if (!path) return std::nullopt;
  return ReadOpenFile(OpenBeneath(*path, O_RDONLY), maxBytes);
}

bool WriteHostFileAtomic(const std::string& hostPath, std::string_view data) {
  size_t slash = hostPath.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  bool ok = ReplaceInFolder(dir, hostPath.substr(slash + 1), data);
  ::close(dir);
  return ok;
}

void RemoveLeftoverTempFiles(const std::string& hostFolder) {
  DIR* d = ::opendir(hostFolder.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    if (!IsTempFileName(e->d_name)) continue;
    const std::string path = Join(hostFolder, e->d_name);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()) ::unlink(path.c_str());
  }
  ::closedir(d);
}

bool WriteFileAtomic(std::string_view scriptName, std::string_view data) {
  auto path = ResolvePathForWriting(scriptName);
  if (!path) return false;
  std::string name;
  int dir = OpenParentBeneath(*path, &name);
  if (dir < 0) return false;
  bool ok = ReplaceInFolder(dir, name, data);
  ::close(dir);
  return ok;
}

FILE* OpenFile(std::string_view scriptName, const char* mode) {
  std::string hostMode;
  for (const char* m = mode; *m; ++m)
    if (*m != 't') hostMode.push_back(*m);
  std::optional<int> flags = OpenFlags(hostMode);
  if (!flags) return nullptr;
  bool reading = hostMode[0] == 'r';
  auto path = reading ? ResolveExistingFile(scriptName) : ResolvePathForWriting(scriptName);
  if (!path) return nullptr;
  int fd = OpenBeneath(*path, *flags, 0666);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, hostMode.c_str());
  if (!file) ::close(fd);
  return file;
}

bool RemoveFile(std::string_view scriptName) {
  auto path = ResolveExistingFile(scriptName);
  if (!path) return false;
  std::string name;
  int dir = OpenParentBeneath(*path, &name);
  if (dir < 0) return false;
  bool ok = ::unlinkat(dir, name.c_str(), 0) == 0;
  ::close(dir);
  return ok;
}

std::optional<int64_t> FileModifiedTime(std::string_view scriptName) {
  auto path = ResolveExistingFile(scriptName);
  struct stat st;
  if (!path || StatBeneath(*path, &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_mtime);
}

std::optional<LocalDateTime> FileModifiedLocalTime(std::string_view scriptName) {
  std::optional<int64_t> seconds = FileModifiedTime(scriptName);
  if (!seconds) return std::nullopt;
  const time_t t = static_cast<time_t>(*seconds);
  struct tm local;
  if (::localtime_r(&t, &local) == nullptr) return std::nullopt;
  LocalDateTime out;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  out.second = local.tm_sec;
  out.dayOfWeek = local.tm_wday;
  return out;
}

}  // namespace platform
