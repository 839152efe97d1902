// The running program: per-user instance lock (flock on a file in a private
// folder), the private temporary folder, the game folder and the exit path.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/launch.h"
#include "platform/startup.h"

namespace platform {

struct InstanceLock {
  int fd = -1;
};

namespace {

std::string& GameFolderStore() {
  static std::string folder;
  return folder;
}

std::string& LockDirOverride() {
  static std::string dir;
  return dir;
}

std::string& TempRootOverride() {
  static std::string dir;
  return dir;
}

std::string RuntimeRoot() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  return "/tmp";
}

// Makes `path` a folder only we can enter: created with mode 0700, or, when it
// exists, a real folder (not a link) that we own, its mode tightened to 0700.
bool MakePrivateFolder(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;  // removed meanwhile: try again
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
  }
  return false;
}

std::string PrivateFolderPath(std::string_view name) {
  if (!TempRootOverride().empty()) return TempRootOverride() + "/" + std::string(name);
  std::string root = RuntimeRoot();
  if (root == "/tmp") return root + "/" + std::string(name) + "-" + std::to_string(::getuid());
  return root + "/" + std::string(name);
}

std::string LockFolderPath() {
  if (!LockDirOverride().empty()) return LockDirOverride();
  std::string root = RuntimeRoot();
  if (root == "/tmp") return root + "/ombrel-" + std::to_string(::getuid());
  return root + "/ombrel";
}

}  // namespace

void SetGameFolder(const std::string& hostPath) { GameFolderStore() = hostPath; }
std::string GameFolder() { return GameFolderStore(); }
void SetInstanceLockDirectory(const std::string& hostPath) { LockDirOverride() = hostPath; }
void SetTempRoot(const std::string& hostPath) { TempRootOverride() = hostPath; }

std::string FolderOfStartPath(const char* argv0) {
  if (!argv0 || !*argv0) return {};
  std::string path = argv0;
  if (path.find('/') == std::string::npos) {
    const char* envPath = std::getenv("PATH");
    std::string dirs = envPath ? envPath : "";
    size_t start = 0;
    std::string found;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string dir = dirs.substr(start, end - start);
      if (dir.empty()) dir = ".";
      std::string candidate = dir + "/" + path;
      if (::access(candidate.c_str(), X_OK) == 0) {
        found = candidate;
        break;
      }
      start = end + 1;
    }
    if (found.empty()) return {};
    path = found;
  }
  size_t slash = path.rfind('/');
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool SetCurrentDirectory(const std::string& hostPath) { return !hostPath.empty() && ::chdir(hostPath.c_str()) == 0; }

InstanceLock* AcquireInstanceLock(std::string_view name) {
  static InstanceLock held;
  std::string folder = LockFolderPath();
  if (!MakePrivateFolder(folder)) return &held;  // no place for a lock: do not block the start
  std::string file = folder + "/" + std::string(name) + ".lock";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return &held;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  if (held.fd >= 0) ::close(held.fd);
  held.fd = fd;
  return &held;
}

void ReleaseInstanceLock(InstanceLock* lock) {
  if (!lock || lock->fd < 0) return;
  ::flock(lock->fd, LOCK_UN);
  ::close(lock->fd);
  lock->fd = -1;
}

bool HoldsInstanceLock(const InstanceLock* lock) { return lock && lock->fd >= 0; }

namespace detail {

// Lock-free, so the handler may store it.
std::atomic<int> endSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace detail

namespace {

void NoteEndSignal(int signal) { detail::endSignal.store(signal, std::memory_order_relaxed); }

}  // namespace

void CatchEndSignals() {
  struct sigaction end {};
  end.sa_handler = NoteEndSignal;
  sigemptyset(&end.sa_mask);
  end.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &end, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

namespace {

// The folder PreparePrivateTempDir settled on, so that removal finds it.
std::string& ChosenTempFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

std::optional<std::string> PreparePrivateTempDir(std::string_view name) {
  std::string path = PrivateFolderPath(name);
  if (!MakePrivateFolder(path)) {
    // Someone else holds the usual name (or it is not a folder of ours): take
    // a fresh private folder instead; mkdtemp makes it 0700 and new.
    std::string pattern = "/tmp/" + std::string(name) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return std::nullopt;
    path = buffer.data();
  }
  ChosenTempFolder() = path;
  return path + "/";
}

void RemovePrivateTempDir(std::string_view name) {
  std::string path = ChosenTempFolder().empty() ? PrivateFolderPath(name) : ChosenTempFolder();
  ::rmdir(path.c_str());
}

int ScreenBitsPerPixel() { return backend::NativeScreenBitsPerPixel(); }
void GetScreenSize(int* width, int* height) { backend::NativeScreenSize(width, height); }

namespace {
std::vector<std::function<void(int)>>& ExitHooks() {
  static std::vector<std::function<void(int)>> hooks;
  return hooks;
}
}  // namespace

void AddExitHook(std::function<void(int status)> hook) { ExitHooks().push_back(std::move(hook)); }

void ExitProcess(int status) {
  static bool exiting = false;
  if (!exiting) {
    exiting = true;
    for (auto& hook : ExitHooks()) hook(status);
    // No thread of ours may run on while exit() destroys the statics.
    StopLaunchWatchers();
    backend::BeforeExit(status);
  }
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace platform
