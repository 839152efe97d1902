// openat2 with RESOLVE_BENEATH where the kernel has it, else a walk of the
// components, each opened with O_NOFOLLOW, that follows a link only by
// splicing its relative target into the names still to walk.
#include "platform/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <vector>

namespace platform {
namespace {

// As many links as the kernel follows in one resolution.
constexpr int kMaxLinks = 40;
// openat2 asks for a retry when a rename raced the resolution.
constexpr int kMaxRetries = 8;

std::atomic<bool> walkForced{false};

// Non-empty components other than ".", in order.
void SplitInto(std::string_view path, std::deque<std::string>* out, bool atFront) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  if (atFront) out->insert(out->begin(), parts.begin(), parts.end());
  else out->insert(out->end(), parts.begin(), parts.end());
}

std::string ReadLinkAt(int dir, const std::string& name, size_t size) {
  std::string target(size + 1, '\0');
  ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
  if (n < 0 || static_cast<size_t>(n) > size) return {};
  target.resize(static_cast<size_t>(n));
  return target;
}

// The folders walked so far, closed as the walk leaves them.
class FolderStack {
 public:
  FolderStack() { folders_.push_back(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)); }
  ~FolderStack() {
    for (int fd : folders_)
      if (fd >= 0) ::close(fd);
  }
  FolderStack(const FolderStack&) = delete;
  FolderStack& operator=(const FolderStack&) = delete;
  int Top() const { return folders_.back(); }
  bool AtBase() const { return folders_.size() == 1; }
  void Push(int fd) { folders_.push_back(fd); }
  void Pop() {
    ::close(folders_.back());
    folders_.pop_back();
  }

 private:
  std::vector<int> folders_;
};

int Fail(int error) {
  errno = error;
  return -1;
}

int WalkBeneath(std::string_view path, int flags, mode_t mode) {
  if (!path.empty() && path[0] == '/') return Fail(EXDEV);
  std::deque<std::string> pending;
  SplitInto(path, &pending, false);
  FolderStack folders;
  if (folders.Top() < 0) return -1;
  // A last component created exclusively or opened without following is
  // never a link to walk through, as for the kernel.
  const bool followLast = !(flags & O_NOFOLLOW) && !((flags & O_CREAT) && (flags & O_EXCL));
  int links = 0;
  while (!pending.empty()) {
    std::string name = std::move(pending.front());
    pending.pop_front();
    if (name == "..") {
      if (folders.AtBase()) return Fail(EXDEV);
      folders.Pop();
      continue;
    }
    const bool last = pending.empty();
    struct stat st;
    if ((!last || followLast) && ::fstatat(folders.Top(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return Fail(ELOOP);
      std::string target = ReadLinkAt(folders.Top(), name, static_cast<size_t>(st.st_size));
      if (target.empty()) return Fail(ENOENT);
      if (target[0] == '/') return Fail(EXDEV);
      SplitInto(target, &pending, true);
      if (pending.empty()) return ::openat(folders.Top(), ".", flags | O_CLOEXEC, mode);
      continue;
    }
    if (last) return ::openat(folders.Top(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    int next = ::openat(folders.Top(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return -1;
    folders.Push(next);
  }
  // The name came back to a folder of the walk ("a/..").
  return ::openat(folders.Top(), ".", flags | O_CLOEXEC, mode);
}

long KernelOpenBeneath(std::string_view path, int flags, mode_t mode) {
  std::string name(path);
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  int tries = 0;
  do {
    fd = ::syscall(SYS_openat2, AT_FDCWD, name.c_str(), &how, sizeof how);
  } while (fd < 0 && errno == EAGAIN && ++tries < kMaxRetries);
  return fd;
}

// Asked once: kernels before 5.6, and sandboxes that filter the call, lack it.
bool KernelResolvesBeneath() {
  static const bool has = [] {
    long fd = KernelOpenBeneath(".", O_PATH, 0);
    if (fd < 0) return errno != ENOSYS && errno != EPERM;
    ::close(static_cast<int>(fd));
    return true;
  }();
  return has;
}

}  // namespace

int OpenBeneath(std::string_view path, int flags, mode_t mode) {
  if (path.empty()) return Fail(ENOENT);
  if (!walkForced && KernelResolvesBeneath()) return static_cast<int>(KernelOpenBeneath(path, flags, mode));
  return WalkBeneath(path, flags, mode);
}

int OpenParentBeneath(std::string_view path, std::string* name) {
  size_t slash = path.rfind('/');
  *name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (name->empty() || *name == "." || *name == "..") return Fail(EINVAL);
  return OpenBeneath(slash == std::string_view::npos ? std::string_view(".") : path.substr(0, slash),
                     O_PATH | O_DIRECTORY);
}

void ForceBeneathWalk(bool forced) { walkForced = forced; }

}  // namespace platform
