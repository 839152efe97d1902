// The modeless debug window. Its messages go through the engine's own pumps,
// so it answers while the engine waits; the engine never closes it itself.
#include "app/debug_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/texts.h"
#include "core/main_window.h"
#include "interpreter/error_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/texts.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/window.h"

DebugWindowState debugWindow;

namespace {

constexpr const char* kStepBoxText = kStepCaption;
// The debug window's top: the main window's top, the screen height and this gap.
constexpr int kDebugWindowGap = 40;

int32_t debugWindowOpen = 0;  // what the interpreter reads: the window is open

const platform::DialogTemplate& DebugDialogTemplate() {
  using platform::ControlKind;
  static const platform::DialogTemplate dialog{
      kDebugCaption, 259, 95,
      {platform::ControlTemplate{ControlKind::Edit, kDebugEditId, "", platform::Rect{7, 7, 252, 64},
                                 platform::ES_MULTILINE | platform::ES_READONLY},
       platform::ControlTemplate{ControlKind::CheckBox, kDebugStepBoxId, kStepBoxText, platform::Rect{7, 69, 65, 88},
                                 0}}};
  return dialog;
}

platform::LResult DebugWindowProc(platform::WindowHandle window, uint32_t message, platform::WParam, platform::LParam) {
  if (message == platform::WM_CLOSE && window == debugWindow.debugMode) CloseDebugWindow();
  return 0;
}

// Appends to the log in the game folder; a log that cannot be written loses
// the line without a word.
void AppendToLog(const std::string& bytes) {
  if (FILE* log = platform::OpenFile(kDebugLogFile, "ab")) {
    std::fwrite(bytes.data(), 1, bytes.size(), log);
    std::fclose(log);
  }
}

// The tail of the text within the limit, starting at a line.
std::string KeepTail(std::string text) {
  if (text.size() <= kDebugTextLimit) return text;
  size_t cut = text.size() - kDebugTextLimit;
  size_t line = text.find("\r\n", cut);
  return line == std::string::npos ? text.substr(cut) : text.substr(line + 2);
}

bool StepBoxChecked() {
  return debugWindow.debugMode && platform::SendDlgItemMessage(debugWindow.debugMode, kDebugStepBoxId, platform::BM_GETCHECK, 0, 0) ==
                          static_cast<platform::LResult>(platform::BST_CHECKED);
}

}  // namespace

std::string FormatTraceEntry(const char* script, int32_t length, int32_t cursor, const int32_t* fileEnd,
                             const char* commandName) {
  const ScriptLocation at = LocateInScript(script, std::clamp(cursor, 0, length), fileEnd);
  char header[400];
  std::snprintf(header, sizeof header, kTraceHeader, at.file, at.LineInFile(), commandName);
  const int32_t start = at.lineFeeds > 0 ? at.recentLineFeeds[2] + 1 : 0;
  int32_t end = start;
  while (end < length && script[end] != '\n') ++end;
  if (end < length) ++end;  // the line feed belongs to the line
  return std::string(header) + std::string(script + start, static_cast<size_t>(end - start));
}

void CreateDebugWindow() {
  if (debugWindow.debugMode) return;
  debugWindow.debugMode = platform::CreateDialog(mainWindow->window, DebugDialogTemplate(), DebugWindowProc);
  // Below the game picture, at the main window's left edge.
  const platform::Rect main = platform::GetWindowRect(mainWindow->window);
  platform::SetWindowPos(debugWindow.debugMode, main.left, main.top + screenHeight + kDebugWindowGap, 0, 0,
                         platform::SWP_NOSIZE | platform::SWP_NOZORDER);
  debugWindowOpen = debugWindow.debugMode ? 1 : 0;
}

void CloseDebugWindow() {
  if (!debugWindow.debugMode) return;
  platform::WindowHandle window = debugWindow.debugMode;
  debugWindow.debugMode = nullptr;
  debugWindowOpen = 0;
  platform::DestroyWindow(window);
}

void AppendToDebugWindow(const char* text) {
  if (debugWindow.debugMode) {
    std::string shown = platform::GetDlgItemText(debugWindow.debugMode, kDebugEditId) + "\r\n" + text;
    platform::SetDlgItemText(debugWindow.debugMode, kDebugEditId, KeepTail(std::move(shown)));
  }
  if (debugWindow.debugLogOn) AppendToLog(std::string(text) + "\r\n");
}

void TraceCommandToDebugWindow(const char* commandName) {
  const std::string entry =
      FormatTraceEntry(script.scriptBuffer, script.scriptLength, script.scriptPos, script.scriptFileEnd, commandName);
  if (debugWindow.debugMode) platform::SetDlgItemText(debugWindow.debugMode, kDebugEditId, KeepTail(entry));
  if (debugWindow.debugLogOn) AppendToLog(entry + "\r\n");
}

void BindDebugWindow() {
  interpreterSeams.debugMode = &debugWindowOpen;
  interpreterSeams.traceCommand = TraceCommandToDebugWindow;
  interpreterSeams.appendDebugLine = AppendToDebugWindow;
  interpreterSeams.stepBoxChecked = StepBoxChecked;
}
