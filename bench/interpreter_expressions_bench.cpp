// EvalNumExpr on a ten-operator expression with variables, the commonest
// operand of every numeric command.
#include <benchmark/benchmark.h>

#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variables.h"

namespace {

void BM_EvalNumExprTenOperators(benchmark::State& state) {
  variables.numVars[1] = 17;
  variables.numVars[2] = 5;
  InstallScriptText("%1 * 3 + %2 - 4 / 2 + 100 mod 7 - %1 * %2 + 6 * 2,");
  for (auto _ : state) {
    script.scriptPos = 0;
    benchmark::DoNotOptimize(EvalNumExpr());
  }
  state.counters["expr/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvalNumExprTenOperators);

}  // namespace
