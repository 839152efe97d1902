// SPB decode of an 800 x 600 picture (a smooth gradient with fine noise, as
// backgrounds are) into a preallocated 24-bit surface.
#include <benchmark/benchmark.h>

#include <vector>

#include "archive/spb_decoder.h"
#include "tests/archive/spb_encoder.h"

namespace {

// Blue climbs every four columns, green every three rows and red along the diagonal, each plus
// noise from -3 to 4, so neighbouring values differ by little.
std::vector<uint8_t> SamplePicture() {
  constexpr int kWidth = 800, kHeight = 600;
  std::vector<uint8_t> bits(static_cast<size_t>(platform::ImageView::StrideFor(kWidth)) * kHeight);
  platform::ImageView view{bits.data(), kWidth, kHeight};
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245 + 12345;
      // Byte 0 is blue, then green and red.
      uint8_t* p = view.PixelAt(x, y);
      int n = static_cast<int>((noise >> 16) & 7) - 3;
      p[0] = static_cast<uint8_t>(x / 4 + n);
      p[1] = static_cast<uint8_t>(y / 3 + n);
      p[2] = static_cast<uint8_t>((x + y) / 6 + n);
    }
  return EncodeSpb(view);
}

void BM_SpbDecode800x600(benchmark::State& state) {
  static const std::vector<uint8_t> stream = SamplePicture();
  std::vector<uint8_t> pixels(static_cast<size_t>(platform::ImageView::StrideFor(800)) * 600);
  // Hands back the same preallocated buffer on every call, sized for the stream's 800 x 600
  // header, so the loop times decoding without allocation.
  SpbAllocator surface = [&pixels](int width, int height) { return platform::ImageView{pixels.data(), width, height}; };
  for (auto _ : state) {
    bool ok = DecodeSpbBytes(stream.data(), stream.size(), surface);
    benchmark::DoNotOptimize(ok);
  }
  // One item is one decoded pixel.
  state.SetItemsProcessed(state.iterations() * 800 * 600);
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_SpbDecode800x600)->Unit(benchmark::kMillisecond);

}  // namespace
