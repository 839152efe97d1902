// Shared timing of the graphics benchmarks: each kernel is timed next to a
// memcpy of the same bytes in the same iterations, and the ratio
// memcpy time / kernel time is reported as the counter "ratio_to_memcpy".
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace gfxbench {

// A kernel that draws a rectangle inside a frame. A single memcpy of the same
// bytes would be an unlike baseline: for a small rectangle its two buffers sit
// hot in cache and it streams without a break, while the kernel works row by
// row at an odd offset in a wider frame. So such a kernel is timed against the
// copy of the same rows between the same layouts (source rows at their stride
// into the frame at the same offset); that is "ratio_to_memcpy", the bound of
// any row-wise kernel, and the single memcpy stays as "ratio_to_contiguous_memcpy".
struct FrameRows {
  size_t rowBytes = 0;
  size_t rows = 0;
  size_t sourceStride = 0;
  size_t targetStride = 0;
  size_t targetOffset = 0;  // bytes from a frame row's start to the rectangle
};

template <class Kernel>
void RunAgainstMemcpy(benchmark::State& state, size_t bytes, Kernel&& kernel, FrameRows frame = {}) {
  std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
  std::vector<uint8_t> rowsFrom(frame.sourceStride * frame.rows, 1);
  std::vector<uint8_t> rowsTo(frame.targetStride * frame.rows + frame.targetOffset, 0);
  using Clock = std::chrono::steady_clock;
  double kernelSeconds = 0, memcpySeconds = 0, rowSeconds = 0;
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
        std::memcpy(rowsTo.data() + r * frame.targetStride + frame.targetOffset, rowsFrom.data() + r * frame.sourceStride,
                    frame.rowBytes);
      }
      benchmark::ClobberMemory();
      rowSeconds += std::chrono::duration<double>(Clock::now() - t3).count();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  const double contiguous = kernelSeconds > 0 ? memcpySeconds / kernelSeconds : 0;
  if (frame.rows) {
    state.counters["ratio_to_memcpy"] = kernelSeconds > 0 ? rowSeconds / kernelSeconds : 0;
    state.counters["ratio_to_contiguous_memcpy"] = contiguous;
  } else {
    state.counters["ratio_to_memcpy"] = contiguous;
  }
}

}  // namespace gfxbench
