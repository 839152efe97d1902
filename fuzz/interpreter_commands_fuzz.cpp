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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace interpreter_test;
  hostRecord = HostRecord{};
  ResetInterpreterState();
  InstallRecorders();
  hostRecord.passLimit = kPassLimit;
  // Other subsystems' commands (files, windows, processes) have targets of their own.
  BindOnly({&controlFlowCommands, &loopCommands, &conditionCommands, &subroutineCommands, &trapCommands,
            &variableCommands, &mathCommands, &stringCommands});
  RunFuzzScript(data, size);
  return 0;
}
