// The debug window for game authors: the command about to run with its
// script line, the variable accesses, "debuglog.txt" and step execution.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

inline constexpr int kDebugEditId = 1005;
inline constexpr int kDebugStepBoxId = 1009;
inline constexpr const char* kDebugLogFile = "debuglog.txt";
// The edit control keeps at most this many bytes, dropping the oldest lines.
inline constexpr size_t kDebugTextLimit = 999;

extern platform::WindowHandle debugMode;  // the debug window, null while closed
extern int32_t debugLogOn;                // debuglog: lines also go to the log file

void CreateDebugWindow();
// The player's close box, and the main window going: the window goes with it.
void CloseDebugWindow();
void AppendToDebugWindow(const char* text);
void TraceCommandToDebugWindow(const char* commandName);
// "N.txt line:L 命令:name\r\n> " and the script line at the cursor, with its LF.
std::string FormatTraceEntry(const char* script, int32_t length, int32_t cursor, const int32_t* fileEnd,
                             const char* commandName);
// Binds the window into the interpreter's and the shell's seams.
void BindDebugWindow();
