// posix_spawn of argument vectors, a pipe as the launched program's report
// channel, and a watcher thread per child that reads it and reaps the child;
// the watchers are stopped and joined before the process exits.
#include "platform/launch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/files.h"
#include "platform/worker_clock.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kDefaultHandler = "xdg-open";
constexpr const char* kNotifyVariable = "OMBREL_NOTIFY_FD";
constexpr int kChildNotifyFd = 3;
constexpr uint32_t kGoOn = 0x0400 + 10;
constexpr uint32_t kEnd = 0x0400 + 20;

// The program a command line's first word names: a file of the game folder
// (any case, either separator), else a name with a slash as it is. A bare
// name outside the game folder is never looked up on the PATH.
std::optional<std::string> ProgramPath(const std::string& name) {
  if (std::optional<std::string> host = ResolveExistingFile(name)) return "./" + *host;
  if (name.find('/') != std::string::npos) return name;
  return std::nullopt;
}

// How often a watcher without a process descriptor looks whether its child
// has ended.
constexpr int kReapPollMs = 200;

struct Watcher {
  std::thread thread;
  std::atomic<bool> finished{false};
};

// Never freed: the list is joined by the exit path, after which nothing is
// left running.
struct Watchers {
  std::mutex lock;
  std::list<Watcher> running;
  int stopFd = ::eventfd(0, EFD_CLOEXEC);  // readable once the process ends
};

Watchers& W() {
  static Watchers* watchers = new Watchers;
  return *watchers;
}

// Waits until `fd` is readable or the process stops the watchers; false for
// the stop.
bool WaitReadable(int fd, int timeoutMs) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {W().stopFd, POLLIN, 0}};
  for (;;) {
    int n = ::poll(fds, fd >= 0 ? 2 : 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (fds[1].revents || (fd < 0 && fds[0].revents)) return false;
    return true;
  }
}

void ReapChild(pid_t child) {
  int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  int status;
  for (;;) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
    // A program still running when the engine ends is left to run on.
    if (!WaitReadable(pidFd, pidFd >= 0 ? -1 : kReapPollMs)) break;
  }
  if (pidFd >= 0) ::close(pidFd);
}

// The report: the first "1034" or "1044" line, else go on when the channel
// ends. Nothing when the process stops the watchers first.
std::optional<uint32_t> ReadReport(int fd) {
  std::string line;
  char c;
  for (;;) {
    if (!WaitReadable(fd, -1)) return std::nullopt;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kGoOn;
    if (c != '\n') {
      if (line.size() < 16) line.push_back(c);
      continue;
    }
    long value = std::strtol(line.c_str(), nullptr, 10);
    line.clear();
    if (value == kGoOn || value == kEnd) return static_cast<uint32_t>(value);
  }
}

// A thread that reads the report (when there is a channel) and reaps the
// child. While a report is awaited the worker clock is held, so on a virtual
// clock the report arrives at the moment the program was started.
void Watch(int fd, pid_t child, LaunchReport report) {
  std::unique_ptr<WorkerClock> clock = fd >= 0 ? MakeWorkerClock() : nullptr;
  auto& w = W();
  std::lock_guard guard(w.lock);
  w.running.remove_if([](Watcher& old) {
    if (!old.finished) return false;
    old.thread.join();
    return true;
  });
  Watcher& watcher = w.running.emplace_back();
  watcher.thread = std::thread([fd, child, report = std::move(report), clock = std::move(clock), &watcher]() mutable {
    if (fd >= 0) {
      std::optional<uint32_t> message = ReadReport(fd);
      ::close(fd);
      if (message) report(*message);
      clock.reset();
    }
    ReapChild(child);
    watcher.finished = true;
  });
}

std::vector<std::string> EnvironmentWith(const std::string& entry) {
  std::vector<std::string> env;
  size_t nameLength = entry.find('=') + 1;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, entry.c_str(), nameLength) != 0) env.emplace_back(*e);
  env.push_back(entry);
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts `program` (searched on the PATH only with `search`, for the
// engine's own helpers) with the arguments, never through a shell.
bool Spawn(const std::string& program, bool search, std::vector<std::string> args, int notifyFd, pid_t* child) {
  std::vector<std::string> env =
      EnvironmentWith(std::string(kNotifyVariable) + "=" + (notifyFd >= 0 ? std::to_string(kChildNotifyFd) : ""));
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (notifyFd >= 0) posix_spawn_file_actions_adddup2(&actions, notifyFd, kChildNotifyFd);
  int error = search ? ::posix_spawnp(child, program.c_str(), &actions, nullptr, argv.data(), envp.data())
                     : ::posix_spawn(child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> args;
  std::string current;
  bool inWord = false, quoted = false;
  for (char c : commandLine) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) args.push_back(std::move(current));
      current.clear();
      inWord = false;
    } else {
      current.push_back(c);
      inWord = true;
    }
  }
  if (inWord) args.push_back(std::move(current));
  return args;
}

bool OpenWithDefaultHandler(std::string_view fileOrAddress) {
  if (fileOrAddress.empty()) return false;
  std::string target = ResolveExistingFile(fileOrAddress).value_or(std::string(fileOrAddress));
  pid_t child;
  if (!Spawn(kDefaultHandler, true, {kDefaultHandler, target}, -1, &child)) return false;
  Watch(-1, child, nullptr);
  return true;
}

bool LaunchProgram(std::string_view commandLine, const LaunchReport& report) {
  std::vector<std::string> args = SplitCommandLine(commandLine);
  std::optional<std::string> program = args.empty() ? std::nullopt : ProgramPath(args[0]);
  if (!program) return false;
  pid_t child;
  if (!report) {
    if (!Spawn(*program, false, args, -1, &child)) return false;
    Watch(-1, child, nullptr);
    return true;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  // Keep the write end off the child's descriptor number so the dup2 there
  // always clears close-on-exec.
  int writeEnd = ::fcntl(fds[1], F_DUPFD_CLOEXEC, kChildNotifyFd + 1);
  ::close(fds[1]);
  if (writeEnd < 0) {
    ::close(fds[0]);
    return false;
  }
  bool started = Spawn(*program, false, args, writeEnd, &child);
  ::close(writeEnd);
  if (!started) {
    ::close(fds[0]);
    return false;
  }
  Watch(fds[0], child, report);
  return true;
}

void StopLaunchWatchers() {
  auto& w = W();
  uint64_t one = 1;
  ssize_t written = ::write(w.stopFd, &one, sizeof one);
  (void)written;
  std::lock_guard guard(w.lock);
  for (Watcher& watcher : w.running)
    if (watcher.thread.joinable()) watcher.thread.join();
  w.running.clear();
}

}  // namespace platform
