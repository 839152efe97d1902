// Presenting a frame: the BGR-to-xRGB conversion into the cairo picture that
// every paint, movie frame and full-screen redraw goes through, in its fast
// and plain forms, against the frame memcpy baseline (frame_copy_bench.cpp).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/pixel_convert.h"
#include "platform/types.h"

namespace {

template <void (*Convert)(const uint8_t*, uint32_t*, size_t)>
void PresentFrame(benchmark::State& state) {
  int width = static_cast<int>(state.range(0));
  int height = static_cast<int>(state.range(1));
  int stride = platform::ImageView::StrideFor(width);
  std::vector<uint8_t> source(static_cast<size_t>(stride) * height, 0x5A);
  std::vector<uint32_t> target(static_cast<size_t>(width) * height);
  for (auto _ : state) {
    for (int y = 0; y < height; ++y)
      Convert(source.data() + static_cast<size_t>(y) * stride, target.data() + static_cast<size_t>(y) * width,
              static_cast<size_t>(width));
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

BENCHMARK(PresentFrame<platform::ConvertBgrToXrgb>)->Name("PresentFrame")->Args({640, 480})->Args({800, 600});
BENCHMARK(PresentFrame<platform::ConvertBgrToXrgbScalar>)
    ->Name("PresentFrameScalar")
    ->Args({640, 480})
    ->Args({800, 600});

}  // namespace
