// ReportError: the engine's single error path. It releases the instance
// lock, optionally saves, shows the located message, silences all sound and
// ends the process with status 1.
#include "core/report_error.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/error_captions.h"
#include "core/main_window.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window.h"

namespace {

constexpr int kErrorExitStatus = 1;

// The default composeText shows the message alone; along with DoNothing, it is also listed by
// ErrorReportSeamPlaceholders, so an entry still holding either counts as unbound.
std::string MessageAlone(const char* message) { return message; }
void DoNothing() {}

// The window's WM_DESTROY handler ends the process with processExitStatus.
void DestroyMainWindowOrExit(const char*, const char*, const char*, int status) {
  // ExitProcess covers the case with no window, and also the case where destroying the window
  // returns without ending the process.
  if (mainWindow != nullptr && mainWindow->window != nullptr) platform::DestroyWindow(mainWindow->window);
  platform::ExitProcess(status);
}

}  // namespace

ErrorReportSeams errorReportSeams{
    .composeText = MessageAlone,
    .writeErrorSave = DoNothing,
    .finalizeLayers = DoNothing,
    .silenceAllSound = DoNothing,
    .endAfterError = DestroyMainWindowOrExit,
};

// Only these two functions are listed, so the start-up check cannot flag an endAfterError left at
// DestroyMainWindowOrExit.
std::vector<const void*> ErrorReportSeamPlaceholders() {
  return {reinterpret_cast<const void*>(MessageAlone), reinterpret_cast<const void*>(DoNothing)};
}

bool errorReportInProgress = false;
int32_t errorSave = 0;

void ReportError(const char* caption, const char* message) {
  // Callers often format into the shared message buffer: take copies first.
  std::string captionCopy(caption);
  std::string messageCopy(message);
  std::string text;
  // A second error raised while the box runs skips the whole block, so text stays empty and
  // control goes straight to endAfterError.
  if (!errorReportInProgress) {
    errorReportInProgress = true;
    platform::ReleaseInstanceLock(instanceMutex);
    instanceMutex = nullptr;
    if (errorSave) errorReportSeams.writeErrorSave();
    text = errorReportSeams.composeText(messageCopy.c_str());
    errorReportSeams.finalizeLayers();
    platform::WindowHandle owner = mainWindow != nullptr ? mainWindow->window : nullptr;
    platform::MessageBox(owner, text, captionCopy, platform::MB_OK);
    errorReportSeams.silenceAllSound();
  }
  // Set before endAfterError so that the WM_DESTROY handler it triggers ends the process with
  // status 1.
  processExitStatus = kErrorExitStatus;
  errorReportSeams.endAfterError(captionCopy.c_str(), messageCopy.c_str(), text.c_str(), kErrorExitStatus);
  // Reached only if endAfterError returns; a test host that unwinds from it never gets here.
  platform::ExitProcess(kErrorExitStatus);
}

void ReportErrorFormat(const char* caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  // A null buffer with size 0 only measures; a negative result (encoding error) leaves an empty
  // message.
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The size passed is length + 1 because std::string keeps room for its terminator: "%d" with 42
  // measures 2 and writes "42" plus the terminator.
  std::vsnprintf(message.data(), message.size() + 1, format, args);
  va_end(args);
  ReportError(caption, message.c_str());
}

void PrintDebugOutput(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  // Output longer than 511 bytes is cut off there, and the line always ends with a terminator.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fputs(line, stderr);
}
