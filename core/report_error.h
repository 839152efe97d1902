// The one error path for script errors: every subsystem reports a violated
// rule here with a caption and a message (both Shift-JIS). It never returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

[[noreturn]] void ReportError(const char* caption, const char* message);

// Set while an error is being reported: a second error during the box (its
// loop runs timers) goes straight to the end.
extern bool errorReportInProgress;
// Set by errorsave: every later error first writes save slot 999.
extern int32_t errorSave;

// printf-style line for the developer's debug output (512 bytes at most).
void PrintDebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The steps of an error that belong to the subsystems above this layer, bound
// at start-up; the start-up check refuses a placeholder left in any of them.
struct ErrorReportSeams {
  // The box's text: the message with its place in the script (file, line and
  // the lines before the cursor).
  std::string (*composeText)(const char* message);
  // Save slot 999, when errorsave asked for it.
  void (*writeErrorSave)();
  // Layer plug-ins' Finalize, and every sound silenced with no fades (music,
  // CD, waveaudio and all 200 sound channels).
  void (*finalizeLayers)();
  void (*silenceAllSound)();
  // The last step, after the box: ends the process with that status. It gets
  // the caption, the message and the composed box text. The default destroys
  // the main window (or exits when there is none); a test host may unwind
  // from here instead.
  void (*endAfterError)(const char* caption, const char* message, const char* text, int status);
};

extern ErrorReportSeams errorReportSeams;
// The defaults that stand in for an owner not bound yet (for the start-up check).
std::vector<const void*> ErrorReportSeamPlaceholders();
