// Shared timing of the pixel benchmarks: a kernel runs alone in the
// benchmark's loop, then a memcpy baseline of the same bytes over the same
// working set runs in a loop of its own; "ratio_to_memcpy" is memcpy time /
// kernel time (1 is as fast as a copy, 0.5 twice as slow). Where the baseline
// rotates through a working set larger than two buffers (so its copies run
// from memory), "ratio_to_hot_memcpy" gives the ratio to a copy between two
// cache-resident buffers of the same bytes as well, the stricter figure.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace gfxbench {

// A kernel that draws a rectangle inside a frame. A single memcpy of the same
// bytes would be an unlike baseline: for a small rectangle its two buffers sit
// hot in cache and it streams without a break, while the kernel works row by
// row at an odd offset in a wider frame. So such a kernel's baseline copies the
// same rows between the same layouts (source rows at their stride into the
// frame at the same offset), the bound of any row-wise kernel.
struct FrameRows {
  size_t rowBytes = 0;
  size_t rows = 0;
  size_t sourceStride = 0;
  size_t targetStride = 0;
  size_t targetOffset = 0;  // bytes from a frame row's start to the rectangle
};

// The bytes a kernel reads and writes per call: its frames, masks and source
// pictures. A baseline copying between two hot buffers while the kernel
// streams three frames through the cache would flatter the copy, so the
// baseline rotates through as many buffers of the copied size as make up the
// kernel's working set (at least two).
struct WorkingSet {
  size_t bytes = 0;  // 0: a source and a target of the copied bytes
};

namespace detail {

using Clock = std::chrono::steady_clock;

// Runs `copy` until a time comparable to the kernel's has passed (at least
// 20 ms, at most 200 ms) and returns the seconds per copy.
template <class Copy>
double SecondsPerCopy(double kernelSeconds, Copy&& copy) {
  const double budget = std::clamp(kernelSeconds, 0.02, 0.2);
  for (int i = 0; i < 4; ++i) copy(i);  // warm the buffers as the kernel's are
  int64_t rounds = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    for (int i = 0; i < 16; ++i) copy(static_cast<int>(rounds++));
    benchmark::ClobberMemory();
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < budget);
  return elapsed / static_cast<double>(rounds);
}

}  // namespace detail

// Times the kernel (each iteration also reported as manual time, so a
// benchmark may be registered with or without UseManualTime), then its
// baseline; sets bytes processed, "ratio_to_memcpy" and "memcpy_us".
template <class Kernel>
void RunAgainstMemcpy(benchmark::State& state, size_t bytes, Kernel&& kernel, FrameRows frame = {},
                      WorkingSet working = {}) {
  double kernelSeconds = 0;
  for (auto _ : state) {
    const auto t0 = detail::Clock::now();
    kernel();
    benchmark::ClobberMemory();
    const double k = std::chrono::duration<double>(detail::Clock::now() - t0).count();
    kernelSeconds += k;
    state.SetIterationTime(k);
  }
  const int64_t iterations = std::max<int64_t>(state.iterations(), 1);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  double memcpySeconds = 0;
  double hotMemcpySeconds = -1;  // below 0: the fair baseline is already hot
  if (frame.rows) {
    std::vector<uint8_t> from(frame.sourceStride * frame.rows, 1);
    std::vector<uint8_t> to(frame.targetStride * frame.rows + frame.targetOffset, 0);
    memcpySeconds = detail::SecondsPerCopy(kernelSeconds, [&](int) {
      for (size_t r = 0; r < frame.rows; ++r) {
        std::memcpy(to.data() + r * frame.targetStride + frame.targetOffset, from.data() + r * frame.sourceStride,
                    frame.rowBytes);
      }
    });
  } else if (bytes > 0) {
    const size_t count = std::max<size_t>(2, (working.bytes + bytes / 2) / bytes);
    std::vector<std::vector<uint8_t>> buffers(count, std::vector<uint8_t>(bytes, 1));
    memcpySeconds = detail::SecondsPerCopy(kernelSeconds, [&](int i) {
      std::memcpy(buffers[static_cast<size_t>(i + 1) % count].data(), buffers[static_cast<size_t>(i) % count].data(),
                  bytes);
    });
    if (count > 2) {
      hotMemcpySeconds = detail::SecondsPerCopy(kernelSeconds, [&](int i) {
        std::memcpy(buffers[static_cast<size_t>(i + 1) % 2].data(), buffers[static_cast<size_t>(i) % 2].data(), bytes);
      });
    }
  }
  if (hotMemcpySeconds < 0) hotMemcpySeconds = memcpySeconds;
  const double perKernel = kernelSeconds / static_cast<double>(iterations);
  state.counters["ratio_to_memcpy"] = perKernel > 0 ? memcpySeconds / perKernel : 0;
  state.counters["memcpy_us"] = memcpySeconds * 1e6;
  state.counters["ratio_to_hot_memcpy"] = perKernel > 0 ? hotMemcpySeconds / perKernel : 0;
  state.counters["hot_memcpy_us"] = hotMemcpySeconds * 1e6;
}

}  // namespace gfxbench
