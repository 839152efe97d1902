// Script file names mapped onto the host file system: either separator, any
// ASCII letter case per component, Shift-JIS names tried as UTF-8 and as raw
// bytes. Atomic replacement keeps the old file when a write fails.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstring>
#include <vector>

#include "platform/encoding.h"

namespace platform {
namespace {
std::string Join(const std::string& dir, const std::string& entry) {
  if (dir.empty() || dir == ".") return entry;
  return dir + "/" + entry;
}

bool HostExists(const std::string& path, struct stat* st) { return ::stat(path.c_str(), st) == 0; }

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
    if (HostExists(Join(dir, s), &st)) return s;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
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
    bool exists = HostExists(next, &st);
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

std::optional<std::string> ReadHost(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  // Sized once from the file: a music file of megabytes is not copied over
  // and over as the string grows.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) data.reserve(static_cast<size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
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

std::optional<std::string> ReadFileBinary(std::string_view scriptName) {
  auto path = ResolveExistingFile(scriptName);
  if (!path) return std::nullopt;
  return ReadHost(*path);
}

std::optional<std::string> ReadFileText(std::string_view scriptName) {
  auto raw = ReadFileBinary(scriptName);
  if (!raw) return std::nullopt;
  std::string text;
  text.reserve(raw->size());
  for (size_t i = 0; i < raw->size(); ++i) {
    char c = (*raw)[i];
    if (c == 0x1A) break;
    if (c == '\r' && i + 1 < raw->size() && (*raw)[i + 1] == '\n') continue;
    text.push_back(c);
  }
  return text;
}

bool WriteHostFileAtomic(const std::string& hostPath, std::string_view data) {
  std::string pattern = hostPath + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  bool ok = true;
  const char* p = data.data();
  size_t left = data.size();
  while (ok && left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (ok) ok = ::fchmod(fd, 0666 & ~mask) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(name.data(), hostPath.c_str()) == 0;
  if (!ok) ::unlink(name.data());
  return ok;
}

bool WriteFileAtomic(std::string_view scriptName, std::string_view data) {
  auto path = ResolvePathForWriting(scriptName);
  return path && WriteHostFileAtomic(*path, data);
}

FILE* OpenFile(std::string_view scriptName, const char* mode) {
  std::string hostMode;
  for (const char* m = mode; *m; ++m)
    if (*m != 't') hostMode.push_back(*m);
  bool reading = !hostMode.empty() && hostMode[0] == 'r';
  auto path = reading ? ResolveExistingFile(scriptName) : ResolvePathForWriting(scriptName);
  if (!path) return nullptr;
  return std::fopen(path->c_str(), hostMode.c_str());
}

bool RemoveFile(std::string_view scriptName) {
  auto path = ResolveExistingFile(scriptName);
  return path && ::unlink(path->c_str()) == 0;
}

std::optional<int64_t> FileModifiedTime(std::string_view scriptName) {
  auto path = ResolveExistingFile(scriptName);
  struct stat st;
  if (!path || ::stat(path->c_str(), &st) != 0) return std::nullopt;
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
