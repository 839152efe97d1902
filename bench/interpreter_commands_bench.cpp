// Statement throughput of the script commands themselves: a counted loop
// (for / add / next), a condition and goto loop, and string splitting, each
// run by the interpreter loop with the real command handlers.
#include <benchmark/benchmark.h>

#include <string>

#include "interpreter/call_stack.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/script_buffer.h"
#include "interpreter/string_log.h"
#include "interpreter/variables.h"

namespace {

constexpr int64_t kRounds = 100000;

void StopRun() { loopState.quitRequested = 1; }

void Prepare(const std::string& body) {
  RebindAllCommands();
  BindCommandHandler("end", StopRun);  // the real end ends the process
  InstallScriptText("*start\n" + body + "\nend\n");
  labels.labelCount = 0;
  nameLogs.labelLog.count = 0;
  BuildLabelTable();
  script.scriptPos = 0;
  callStack.depth = 0;
  variables.numVars[0] = variables.numVars[1] = 0;
  loopState.quitRequested = 0;
}

// `statements` per round, for the rate counter.
void RunScript(benchmark::State& state, const std::string& body, int statements) {
  for (auto _ : state) {
    state.PauseTiming();
    Prepare(body);
    state.ResumeTiming();
    RunInterpreter(0);
    benchmark::DoNotOptimize(variables.numVars[1]);
  }
  state.counters["statements/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kRounds * statements, benchmark::Counter::kIsRate);
  RebindAllCommands();
}

void BM_ForNextLoop(benchmark::State& state) {
  RunScript(state, "for %0=1 to " + std::to_string(kRounds) + "\nadd %1,%0\nnext", 2);
}
BENCHMARK(BM_ForNextLoop)->Unit(benchmark::kMillisecond);

void BM_IfGotoLoop(benchmark::State& state) {
  RunScript(state, "*l\ninc %0:if %0 < " + std::to_string(kRounds) + " && %1 >= 0 goto *l", 3);
}
BENCHMARK(BM_IfGotoLoop)->Unit(benchmark::kMillisecond);

void BM_SplitLoop(benchmark::State& state) {
  RunScript(state,
            "for %0=1 to " + std::to_string(kRounds) +
                "\nsplit \"\x83\\\x95\\,12,abc,-7\",\",\",$1,%1,$2,%2\nnext",
            2);
}
BENCHMARK(BM_SplitLoop)->Unit(benchmark::kMillisecond);

}  // namespace
