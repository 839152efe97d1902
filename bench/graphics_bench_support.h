// Shared timing of the graphics benchmarks: each kernel is timed next to a
// memcpy of the same bytes in the same iterations, and the ratio
// memcpy time / kernel time is reported as the counter "ratio_to_memcpy".
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace gfxbench {

// Rows of a rectangle inside a frame: also timed as row-by-row memcpy between
// two frames ("ratio_to_row_memcpy"), the bound of any row-wise kernel.
struct FrameRows {
  size_t rowBytes = 0;
  size_t rows = 0;
  size_t stride = 0;
};

template <class Kernel>
void RunAgainstMemcpy(benchmark::State& state, size_t bytes, Kernel&& kernel, FrameRows frame = {}) {
  std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
  std::vector<uint8_t> frameFrom(frame.stride * frame.rows, 1), frameTo(frame.stride * frame.rows, 0);
  double rowSeconds = 0;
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
    if (frame.rows) {
      const auto t3 = Clock::now();
      for (size_t r = 0; r < frame.rows; ++r) {
        std::memcpy(frameTo.data() + r * frame.stride, frameFrom.data() + r * frame.stride, frame.rowBytes);
      }
      benchmark::ClobberMemory();
      rowSeconds += std::chrono::duration<double>(Clock::now() - t3).count();
    }
  }
  if (frame.rows) state.counters["ratio_to_row_memcpy"] = kernelSeconds > 0 ? rowSeconds / kernelSeconds : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["ratio_to_memcpy"] = kernelSeconds > 0 ? memcpySeconds / kernelSeconds : 0;
}

}  // namespace gfxbench
