// Statement throughput of the interpreter loop on a tight script loop
// (*l / add %0,1 / if %0 < N goto *l). add, if and goto belong to the
// control-flow and variable commands; minimal stand-ins built on the operand
// readers take their place here, so the figure measures the loop, the
// dispatcher, the readers and the labels.
#include <benchmark/benchmark.h>

#include <string>

#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/string_log.h"
#include "interpreter/variables.h"

namespace {

void StandInAdd() {
  SkipBlanks();
  ++scriptPos;  // '%'
  int32_t number = CheckVariableNumber(ParseNumberArg());
  ExpectComma();
  numVars[number] += EvalNumExpr();
  ClampAllNumVars();
}

// Only the '<' comparison; a false condition skips the rest of the line.
void StandInIf() {
  int32_t left = EvalNumExpr();
  SkipBlanks();
  ++scriptPos;  // '<'
  int32_t right = EvalNumExpr();
  if (left < right) return;
  while (CurrentScriptByte() != '\n' && CurrentScriptByte() != '\0') ++scriptPos;
}

void StandInGoto() {
  char name[256];
  ParseLabelArg(name);
  JumpToLabel(name);
}

void StandInEnd() { quitRequested = 1; }

// `otherLabels` labels precede the loop, all of them already in the label
// log, as in a long game played for a while.
void PrepareLoop(int64_t iterations, int otherLabels) {
  BindCommandHandler("add", StandInAdd);
  BindCommandHandler("if", StandInIf);
  BindCommandHandler("goto", StandInGoto);
  BindCommandHandler("end", StandInEnd);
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
  // Three statements per round: add, if and goto (the label line is a fourth pass).
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * iterations * 3, benchmark::Counter::kIsRate);
  RebindAllCommands();
}
BENCHMARK(BM_TightScriptLoop)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
