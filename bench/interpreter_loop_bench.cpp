// Statement throughput of the interpreter loop on a tight script loop
// (*l / add %0,1 / if %0 < N goto *l) with the engine's own add, if and goto,
// so the figure measures the loop, the dispatcher, the operand readers, the
// expressions and the labels, with the engine's own per-pass work bound (the
// save point taken at every page start and the read mark). Only `end` is a
// stand-in that stops the loop; scripts/measure-interpreter.sh measures the
// same loop in a whole ombrel-headless process.
#include <benchmark/benchmark.h>

#include <string>

#include "app/persist_bindings.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/script_buffer.h"
#include "interpreter/string_log.h"
#include "interpreter/variables.h"

namespace {

void StandInEnd() { quitRequested = 1; }

// `otherLabels` labels precede the loop, all of them already in the label
// log, as in a long game played for a while.
void PrepareLoop(int64_t iterations, int otherLabels) {
  RebindAllCommands();
  BindCommandHandler("end", StandInEnd);
  BindPersistSubsystem();
  std::string script = "*start\n";
  for (int i = 0; i < otherLabels; ++i) script += "*lbl" + std::to_string(i) + "\n";
  InstallScriptText(script + "*l\nadd %0,1\nif %0 < " + std::to_string(iterations) + " goto *l\nend\n");
  labelCount = 0;
  ClearStringLog(labelLog);
  BuildLabelTable();
  for (int32_t i = 0; i < labelCount; ++i) AddStringLogEntry(labelLog, labelTable[i].name.c_str());
  for (int32_t i = 0; i < labelCount; ++i) {
    if (labelTable[i].name.Compare("l") == 0) scriptPos = labelTable[i].offset;
  }
  numVars[0] = 0;
  quitRequested = 0;
}

void BM_TightScriptLoop(benchmark::State& state) {
  const int64_t iterations = 100000;
  for (auto _ : state) {
    state.PauseTiming();
    PrepareLoop(iterations, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    RunInterpreter(0);
    benchmark::DoNotOptimize(numVars[0]);
  }
  // Three statements per round: add, if and goto (the line feed after add is a
  // fourth pass of the loop).
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * iterations * 3, benchmark::Counter::kIsRate);
  RebindAllCommands();
}
BENCHMARK(BM_TightScriptLoop)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
