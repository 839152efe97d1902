// The baseline every graphics benchmark reports against: memcpy of one whole
// 24-bit frame at 640x480 and at 800x600.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/types.h"

namespace {

void FrameMemcpy(benchmark::State& state) {
  int width = static_cast<int>(state.range(0));
  int height = static_cast<int>(state.range(1));
  size_t bytes = static_cast<size_t>(platform::ImageView::StrideFor(width)) * height;
  std::vector<uint8_t> source(bytes, 0x5A), target(bytes);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

BENCHMARK(FrameMemcpy)->Args({640, 480})->Args({800, 600});

}  // namespace
