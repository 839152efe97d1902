// posix_spawn of argument vectors, a pipe as the launched program's report
// channel, and a watcher thread that reads it and reaps the child.
#include "platform/launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/files.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kDefaultHandler = "xdg-open";
constexpr const char* kNotifyVariable = "OMBREL_NOTIFY_FD";
constexpr int kChildNotifyFd = 3;
constexpr uint32_t kGoOn = 0x0400 + 10;
constexpr uint32_t kEnd = 0x0400 + 20;

// The host path of a program named relative to the game folder, else the
// name for a PATH search.
std::optional<std::string> GameFolderProgram(const std::string& name) {
  std::optional<std::string> host = ResolveExistingFile(name);
  if (host && (*host)[0] != '/') host->insert(0, "./");
  return host;
}

void Reap(pid_t child) {
  std::thread([child] {
    int status;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Reads the channel until a report or its end, then reaps the child.
void Watch(int fd, pid_t child, LaunchReport report) {
  std::thread([fd, child, report = std::move(report)] {
    std::string line;
    uint32_t message = kGoOn;
    char c;
    for (;;) {
      ssize_t n = ::read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (c != '\n') {
        if (line.size() < 16) line.push_back(c);
        continue;
      }
      long value = std::strtol(line.c_str(), nullptr, 10);
      line.clear();
      if (value == kGoOn || value == kEnd) {
        message = static_cast<uint32_t>(value);
        break;
      }
    }
    ::close(fd);
    report(message);
    int status;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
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

bool Spawn(std::vector<std::string> args, int notifyFd, pid_t* child) {
  if (args.empty()) return false;
  std::optional<std::string> local = GameFolderProgram(args[0]);
  std::vector<std::string> env =
      EnvironmentWith(std::string(kNotifyVariable) + "=" + (notifyFd >= 0 ? std::to_string(kChildNotifyFd) : ""));
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (notifyFd >= 0) posix_spawn_file_actions_adddup2(&actions, notifyFd, kChildNotifyFd);
  int error = local ? ::posix_spawn(child, local->c_str(), &actions, nullptr, argv.data(), envp.data())
                    : ::posix_spawnp(child, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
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
  if (!Spawn({kDefaultHandler, target}, -1, &child)) return false;
  Reap(child);
  return true;
}

bool LaunchProgram(std::string_view commandLine, const LaunchReport& report) {
  std::vector<std::string> args = SplitCommandLine(commandLine);
  pid_t child;
  if (!report) {
    if (!Spawn(args, -1, &child)) return false;
    Reap(child);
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
  bool started = Spawn(args, writeEnd, &child);
  ::close(writeEnd);
  if (!started) {
    ::close(fds[0]);
    return false;
  }
  Watch(fds[0], child, report);
  return true;
}

}  // namespace platform
