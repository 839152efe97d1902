// The ombrel program's own checks before the engine starts: its argument
#include "tests/support/build_paths.h"
// count and an unreachable display, each with its exit status and message.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

const std::string kOmbrel = test_support::OmbrelPath();

struct ProgramRun {
  int status = -1;
  std::string output;
};

ProgramRun RunOmbrel(const std::string& environment, const std::string& arguments) {
  ProgramRun run;
  // The shell runs the command, so an environment prefix such as "env -u DISPLAY" drops those
  // variables for this run only; stderr is merged into the captured output and stdin is /dev/null.
  std::string command = environment + " '" + kOmbrel + "' " + arguments + " 2>&1 </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  // If popen fails, status stays -1 and output stays empty, so every expectation on this run
  // fails.
  if (!pipe) return run;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = ::pclose(pipe);
  // A run ended by a signal reports -1, never matching any expected status.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(OmbrelEntry, RefusesExtraArgumentsAndAMissingDisplay) {
  // Skips rather than fails when the binary is absent or not executable.
  if (::access(kOmbrel.c_str(), X_OK) != 0) GTEST_SKIP() << "ombrel is not built";
  struct Case {
    const char* environment;
    const char* arguments;
    int status;
    const char* output;
  } cases[] = {
      {"", "/tmp/a /tmp/b", 2, "usage: ombrel [GAME_DIR]\n"},
      {"", "--help", 0, "usage: ombrel [GAME_DIR]\n"},
      {"env -u DISPLAY -u WAYLAND_DISPLAY", "/tmp", 1, "ombrel: cannot open the display\n"},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunOmbrel(c.environment, c.arguments);
    // The arguments are printed with a failure to show which case broke.
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.output, c.output) << c.arguments;
  }
}

}  // namespace
