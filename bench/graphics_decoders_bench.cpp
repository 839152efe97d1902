// Picture decoding: an 800x600 JPEG through the engine's loader path against
// libjpeg-turbo decoding the same file alone (counter "ratio_to_libjpeg",
// engine time / library time), and a 640x480 BMP read from memory as a ratio
// to memcpy of its pixels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <jpeglib.h>

#include "bench/graphics_bench_support.h"
#include "graphics/dib.h"
#include "graphics/picture_decoder.h"

namespace {

// A photograph-like 800x600 test picture: smooth gradients with noise.
std::vector<uint8_t> EncodeTestJpeg(int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  std::mt19937 random(3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / width + random() % 16);
      p[1] = static_cast<uint8_t>(y * 255 / height + random() % 16);
      p[2] = static_cast<uint8_t>((x + y) % 256);
    }
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(info.next_scanline) * width * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + outSize);
  std::free(out);
  return bytes;
}

// libjpeg-turbo alone: the same file into a buffer allocated once.
void DecodeWithLibraryAlone(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), jpeg.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  const size_t stride = (info.output_width * 3 + 3) & ~3u;
  pixels.resize(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &pixels[stride * info.output_scanline];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

void BM_JpegLoad800x600(benchmark::State& state) {
  const std::vector<uint8_t> jpeg = EncodeTestJpeg(800, 600);
  std::vector<uint8_t> pixels;
  using Clock = std::chrono::steady_clock;
  double engine = 0, library = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Dib dib;
    if (!DecodePicture(jpeg.data(), jpeg.size(), &dib)) {
      state.SkipWithError("the test picture does not decode");
      return;
    }
    benchmark::DoNotOptimize(dib.bits);
    const auto t1 = Clock::now();
    DecodeWithLibraryAlone(jpeg, pixels);
    benchmark::DoNotOptimize(pixels.data());
    const auto t2 = Clock::now();
    const double e = std::chrono::duration<double>(t1 - t0).count();
    engine += e;
    library += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(e);
  }
  state.counters["ratio_to_libjpeg"] = library > 0 ? engine / library : 0;
}
BENCHMARK(BM_JpegLoad800x600)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BmpFromMemory640x480(benchmark::State& state) {
  Dib source;
  source.CreateEmptyDib(640, 480, 24);
  const std::string file = source.EncodeBmp();
  gfxbench::RunAgainstMemcpy(state, static_cast<size_t>(source.imageBytes), [&] {
    Dib dib;
    dib.LoadBmpFromMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    benchmark::DoNotOptimize(dib.bits);
  });
}
BENCHMARK(BM_BmpFromMemory640x480)->UseManualTime();

}  // namespace
