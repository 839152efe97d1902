// In-process host for interpreter tests and the fuzz target: a temporary
// game folder, a fresh interpreter state, recorders on every seam, and
// script errors turned into an exception that unwinds to the host.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/input_flags.h"
#include "core/report_error.h"
#include "interpreter/call_stack.h"
#include "interpreter/command_table.h"
#include "interpreter/dispatcher.h"
#include "interpreter/error_text.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/string_log.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"
#include "tests/support/game_folder.h"
#include "tests/support/script_text.h"

namespace interpreter_test {

// Thrown by the error seam in place of ending the process.
struct ErrorUnwind {};

struct HostRecord {
  std::vector<std::string> displayed;  // DisplayText segments
  std::vector<std::string> tags;       // SetTextLogTag
  std::vector<std::string> traces;     // debug-window command trace
  std::vector<std::string> debugLines;
  std::vector<std::string> voices;     // "wave:path", "dwave:path", "mp3:path"
  int saveCaptures = 0;
  int resets = 0;
  int errorSaves = 0;
  int64_t passes = 0;
  int64_t passLimit = -1;  // -1: unbounded; else the run ends after that many passes
  bool errored = false;
  std::string caption;
  std::string message;
  std::string text;  // the composed box text
};

inline HostRecord hostRecord;

// Puts every interpreter global back to its state before the first start.
inline void ResetInterpreterState() {
  ResetInterpreterSeams();
  inputFlags = InputFlags{};
  ClearAllVariables();
  InstallScriptText(std::string());
  for (int32_t& end : scriptFileEnd) end = 0;
  scriptFromTextFiles = 0;
  scriptSingleFileName = nullptr;
  globalBorder = 200;
  labelCount = 0;
  ClearStringLog(labelLog);
  ClearStringLog(fileLog);
  defsubList.Clear();
  callStackDepth = 0;
  quitRequested = quitNow = defineEnded = resetRequested = resetPending = 0;
  trapIsTimer = timerTrapState = clickTrapState = trapRightOnly = trapRightClick = trapOnSkip = 0;
  timerTrapDue = 0;
  timerTrapLabel.Assign(nullptr);
  trapLabel.Assign(nullptr);
  preTextGosubOn = inTextTag = textGosubOn = 0;
  preTextGosubLabel.Assign(nullptr);
  errorSave = 0;
  errorReportInProgress = false;
  RebindAllCommands();
}

inline void InstallRecorders() {
  InterpreterSeams& s = interpreterSeams;
  s.resetEngine = [] { ++hostRecord.resets; };
  s.displayText = [](const char* segment, int) { hostRecord.displayed.emplace_back(segment); };
  s.setTextLogTag = [](const char* tag) { hostRecord.tags.emplace_back(tag); };
  s.captureSaveState = [] { ++hostRecord.saveCaptures; };
  errorReportSeams.writeErrorSave = [] { ++hostRecord.errorSaves; };
  s.markScriptRead = [](int32_t) {
    if (hostRecord.passLimit >= 0 && ++hostRecord.passes > hostRecord.passLimit) throw ErrorUnwind{};
  };
  s.traceCommand = [](const char* name) { hostRecord.traces.emplace_back(name); };
  s.appendDebugLine = [](const char* line) { hostRecord.debugLines.emplace_back(line); };
  s.playVoiceWave = [](const char* path) { hostRecord.voices.push_back(std::string("wave:") + path); };
  s.playVoiceDwave = [](const char* path) { hostRecord.voices.push_back(std::string("dwave:") + path); };
  s.playVoiceMp3 = [](const char* path) { hostRecord.voices.push_back(std::string("mp3:") + path); };
  errorReportSeams.composeText = ComposeScriptErrorText;
  errorReportSeams.endAfterError = [](const char* caption, const char* message, const char* text, int) {
    hostRecord.errored = true;
    hostRecord.caption = caption;
    hostRecord.message = message;
    hostRecord.text = text;
    errorReportInProgress = false;
    throw ErrorUnwind{};
  };
}

// Leaves only the handlers of the given command lists bound.
inline void BindOnly(std::initializer_list<const CommandBindings*> lists) {
  for (CommandEntry& entry : commandTable) entry.handler = nullptr;
  for (const CommandBindings* list : lists) {
    for (const CommandBinding& binding : *list) BindCommandHandler(binding.name, binding.handler);
  }
}

// Runs a fuzz input as the whole script (the first byte's low bit picks the
// define mode); a reported error or the pass limit is a normal end.
inline void RunFuzzScript(const uint8_t* data, size_t size) {
  const int defineMode = size > 0 && (data[0] & 1);
  try {
    InstallScriptText(std::string(reinterpret_cast<const char*>(data), size));
    labelCount = 0;
    BuildLabelTable();
    scriptPos = 0;
    RunInterpreter(defineMode);
  } catch (const ErrorUnwind&) {
  }
}

class InterpreterHost {
 public:
  InterpreterHost() {
    hostRecord = HostRecord{};
    ResetInterpreterState();
    InstallRecorders();
  }
  ~InterpreterHost() {
    ResetInterpreterState();
  }
  InterpreterHost(const InterpreterHost&) = delete;
  InterpreterHost& operator=(const InterpreterHost&) = delete;

  void WriteFile(const std::string& name, const std::string& bytes) {
    folder_.Write(name, bytes);
  }

  // Runs f; false when it ended in a script error (recorded in hostRecord).
  template <class F>
  bool Try(F&& f) {
    try {
      f();
      return true;
    } catch (const ErrorUnwind&) {
      return false;
    }
  }

  // Installs the text as the script with the cursor at 0 (no labels).
  void SetText(const std::string& text) { InstallScriptText(text); }
  // Installs the text as the script, builds the labels, cursor at 0.
  bool SetScript(const std::string& text) {
    InstallScriptText(text);
    return Try([] {
      labelCount = 0;
      BuildLabelTable();
      scriptPos = 0;
    });
  }
  // LoadScript from the game folder, then the labels.
  bool Load() {
    return Try([] {
      LoadScript();
      labelCount = 0;
      BuildLabelTable();
      scriptPos = 0;
    });
  }
  bool Run(int defineMode) {
    return Try([defineMode] { RunInterpreter(defineMode); });
  }

  // The text of the last error's message (empty when none).
  const std::string& ErrorMessage() const { return hostRecord.message; }
  const std::string& ErrorCaption() const { return hostRecord.caption; }
  HostRecord& record() { return hostRecord; }

 private:
  test_support::ScopedGameFolder folder_;  // the current directory while the host lives
};

// Shift-JIS of a UTF-8 text written in a test.
using test_support::Sjis;

}  // namespace interpreter_test
