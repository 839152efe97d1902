// Random scripts run with the interpreter's own commands bound (jumps, loops,
// conditions, subroutines, traps, variables, arithmetic, strings): every input
// must end normally or in a reported script error.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/interpreter/interpreter_host.h"

extern const CommandBindings controlFlowCommands;
extern const CommandBindings loopCommands;
extern const CommandBindings conditionCommands;
extern const CommandBindings subroutineCommands;
extern const CommandBindings trapCommands;
extern const CommandBindings variableCommands;
extern const CommandBindings mathCommands;
extern const CommandBindings stringCommands;

namespace {

constexpr int64_t kPassLimit = 20000;

const CommandBindings* const kScriptCommands[] = {
    &controlFlowCommands, &loopCommands,  &conditionCommands, &subroutineCommands,
    &trapCommands,        &variableCommands, &mathCommands,   &stringCommands,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace interpreter_test;
  hostRecord = HostRecord{};
  ResetInterpreterState();
  InstallRecorders();
  hostRecord.passLimit = kPassLimit;
  // Other subsystems' commands (files, windows, processes) have targets of their own.
  for (CommandEntry& entry : commandTable) entry.handler = nullptr;
  for (const CommandBindings* list : kScriptCommands) {
    for (const CommandBinding& binding : *list) BindCommandHandler(binding.name, binding.handler);
  }
  int defineMode = size > 0 && (data[0] & 1);
  try {
    InstallScriptText(std::string(reinterpret_cast<const char*>(data), size));
    labelCount = 0;
    BuildLabelTable();
    scriptPos = 0;
    RunInterpreter(defineMode);
  } catch (const ErrorUnwind&) {
    // A reported error or the pass limit: both are a normal end here.
  }
  return 0;
}
