// Handing things to the desktop: opening a file or address with its default
// handler, and starting a program from an argument vector, never via a shell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Blanks (space, tab) separate arguments; double quotes group text with
// blanks and are removed; no other character is special.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Opens an existing file (by its host path) or else the text as an address
// with the desktop's default handler; false when the handler did not start.
bool OpenWithDefaultHandler(std::string_view fileOrAddress);

// What a launched program reported: the message number it wrote to its
// channel (1034 go on, 1044 end), or 1034 when it ended or closed the
// channel without a report. Called once, on a thread of its own.
using LaunchReport = std::function<void(uint32_t message)>;

// Starts the program of the command line. Its first word names a file of the
// game folder (any case, either separator), or a program by a path with a
// slash; a bare name is never looked up on the PATH.
// With a report callback the child gets a channel: the number of a file
// descriptor in the environment variable OMBREL_NOTIFY_FD (see the plug-in
// ABI header). False when it could not be started (no report then).
bool LaunchProgram(std::string_view commandLine, const LaunchReport& report);

// Stops and joins every watcher thread (the exit path does this); programs
// still running go on, and their reports are no longer awaited.
void StopLaunchWatchers();

}  // namespace platform
