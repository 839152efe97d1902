// Picture loading: `bg` of a JPEG file (800x600 and 3200x2400, on the
// 640x480 screen) through the interpreter and the engine's loader, from the
// file to the background surface, against libjpeg-turbo reading and decoding
// the same file alone (counter "ratio_to_libjpeg", engine time / library
// time); and a 640x480 BMP read from memory as a ratio to memcpy of its pixels.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/graphics_bench_support.h"
#include "graphics/dib.h"
#include "graphics/picture_decoder.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/call_stack.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/script_buffer.h"
#include "interpreter/string_log.h"

namespace {

// A photograph-like test picture: smooth gradients with noise.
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

// libjpeg-turbo alone: the file read and decoded into a buffer allocated once.
void DecodeWithLibraryAlone(const char* path, std::vector<uint8_t>& pixels) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return;
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  const size_t stride = (info.output_width * 3 + 3) & ~3u;
  pixels.resize(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &pixels[static_cast<size_t>(info.output_scanline) * stride];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
}

void StopRun() { loopState.quitRequested = 1; }

// The script `bg "pic.jpg",0` (effect 0 leaves the screen's compose for the
// next effect), ready to run from its start.
void PrepareBackgroundScript() {
  InstallScriptText("*start\nbg \"pic.jpg\",0\nend\n");
  labels.labelCount = 0;
  nameLogs.labelLog.count = 0;
  BuildLabelTable();
  script.scriptPos = 0;
  callStack.depth = 0;
  loopState.quitRequested = 0;
}

void BM_JpegBackground(benchmark::State& state) {
  static const bool inTempFolder = [] {
    char pattern[] = "/tmp/ombrel-jpeg-bench-XXXXXX";
    return mkdtemp(pattern) != nullptr && chdir(pattern) == 0;
  }();
  const std::vector<uint8_t> jpeg = EncodeTestJpeg(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::ofstream(inTempFolder ? "pic.jpg" : "/nonexistent/pic.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  RebindAllCommands();
  BindCommandHandler("end", StopRun);  // the real end ends the process
  std::vector<uint8_t> pixels;
  using Clock = std::chrono::steady_clock;
  double engine = 0, library = 0;
  for (auto _ : state) {
    PrepareBackgroundScript();
    sharedSurfaces.backgroundSurface.ResetSprite();  // else the same name is not loaded again
    const auto t0 = Clock::now();
    RunInterpreter(0);
    benchmark::DoNotOptimize(sharedSurfaces.backgroundSurface.dib.bits);
    const auto t1 = Clock::now();
    if (!sharedSurfaces.backgroundSurface.HasImage()) {
      state.SkipWithError("the test picture does not load");
      break;
    }
    DecodeWithLibraryAlone("pic.jpg", pixels);
    benchmark::DoNotOptimize(pixels.data());
    const auto t2 = Clock::now();
    const double e = std::chrono::duration<double>(t1 - t0).count();
    engine += e;
    library += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(e);
  }
  state.counters["ratio_to_libjpeg"] = library > 0 ? engine / library : 0;
  RebindAllCommands();
}
BENCHMARK(BM_JpegBackground)
    ->Args({800, 600})
    ->Args({3200, 2400})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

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
