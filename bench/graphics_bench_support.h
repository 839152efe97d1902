// Shared timing of the graphics benchmarks: each kernel is timed next to a
// memcpy of the same bytes in the same iterations, and the ratio
// memcpy time / kernel time is reported as the counter "ratio_to_memcpy".
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace gfxbench {

template <class Kernel>
void RunAgainstMemcpy(benchmark::State& state, size_t bytes, Kernel&& kernel) {
  std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
  using Clock = std::chrono::steady_clock;
  double kernelSeconds = 0, memcpySeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    kernel();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    const double k = std::chrono::duration<double>(t1 - t0).count();
    kernelSeconds += k;
    memcpySeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(k);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["ratio_to_memcpy"] = kernelSeconds > 0 ? memcpySeconds / kernelSeconds : 0;
}

}  // namespace gfxbench
