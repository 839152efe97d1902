// Transitions: the per-step kernels of the cross-fade (10), mask wipe (15) and
// soft mask fade (18) against a memcpy over the same frames, the window copy
// and scroll that the strip effects pay per step, and whole effects on a real
// clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/window_procedure.h"
#include "bench/graphics_bench_support.h"
#include "core/main_window.h"
#include "graphics/effects.h"
#include "graphics/multiply_table.h"
#include "graphics/play_effect.h"
#include "graphics/shared_surfaces.h"
#include "graphics/kernels/transition_kernels.h"
#include "graphics/transitions.h"
#include "platform/headless/headless_config.h"
#include "platform/window.h"

namespace {

using platform::ImageView;

struct Frame {
  Frame(int w, int h, uint8_t fill) : bytes(static_cast<size_t>(ImageView::StrideFor(w)) * h, fill) {
    view = {bytes.data(), w, h};
  }
  std::vector<uint8_t> bytes;
  ImageView view;
};

InclusiveRect Whole(int w, int h) { return {0, 0, w - 1, h - 1}; }

// Every byte of the frame differs, so no kernel meets a constant picture.
void FillPattern(Frame& frame, unsigned seed) {
  for (size_t i = 0; i < frame.bytes.size(); ++i) frame.bytes[i] = static_cast<uint8_t>((i * 31 + seed) >> 3);
}

void BM_CrossFadeStep(benchmark::State& state) {
  BuildMultiplyTable();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame next(w, h, 0), old(w, h, 0), out(w, h, 0);
  FillPattern(next, 1);
  FillPattern(old, 7);
  int alpha = 1, parity = 0;
  gfxbench::RunAgainstMemcpy(state, out.bytes.size(), [&] {
    parity = 1 - parity;
    CrossFadeStep(out.view, next.view, old.view, Whole(w, h), alpha, parity);
    alpha = alpha % 254 + 1;
  }, {}, {3 * out.bytes.size()});
}
BENCHMARK(BM_CrossFadeStep)->Args({640, 480})->Args({800, 600})->UseManualTime();

// Mask values 0..255 across each row; the threshold climbs by one a step as
// in a real wipe, and the mask is restored when a wipe would be over.
void BM_MaskWipeStep(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame display(w, h, 0), next(w, h, 200), mask(w, h, 0), pristine(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pristine.view.PixelAt(x, y)[0] = static_cast<uint8_t>((x + y) & 255);
  mask.bytes = pristine.bytes;
  int threshold = 1;
  gfxbench::RunAgainstMemcpy(state, display.bytes.size(), [&] {
    MaskWipeStep(display.view, next.view, mask.view, Whole(w, h), threshold);
    if (++threshold == 255) {
      threshold = 1;
      mask.bytes = pristine.bytes;
    }
  }, {}, {3 * display.bytes.size()});
}
BENCHMARK(BM_MaskWipeStep)->Args({640, 480})->Args({800, 600})->UseManualTime();

// The worst step: every pixel inside the blend band, none finished.
void BM_SoftMaskFadeStep(benchmark::State& state) {
  BuildMultiplyTable();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame display(w, h, 0), next(w, h, 0), old(w, h, 0), mask(w, h, 0);
  FillPattern(next, 3);
  FillPattern(old, 11);
  int level = 1;
  gfxbench::RunAgainstMemcpy(state, display.bytes.size(), [&] {
    SoftMaskFadeStep(display.view, next.view, old.view, mask.view, Whole(w, h), level);
    level = level % 254 + 1;
  }, {}, {4 * display.bytes.size()});
}
BENCHMARK(BM_SoftMaskFadeStep)->Args({640, 480})->Args({800, 600})->UseManualTime();

// What a strip or scroll step costs beyond its pixels: a whole-frame copy to
// the window image (10, 15, 17, 18), a blind's 40 columns (2), a scroll (11).
void BM_WindowCopyFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame source(w, h, 9), window(w, h, 0);
  gfxbench::RunAgainstMemcpy(state, source.bytes.size(),
                             [&] { CopyImageRect(window.view, 0, 0, source.view, 0, 0, w, h); });
}
BENCHMARK(BM_WindowCopyFrame)->Args({640, 480})->Args({800, 600})->UseManualTime();

void BM_WindowBlindStep(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame source(w, h, 9), window(w, h, 0);
  gfxbench::RunAgainstMemcpy(state, source.bytes.size(), [&] {
    for (int x = 0; x < w; x += 16) CopyImageRect(window.view, x, 0, source.view, x, 0, 1, h);
  });
}
BENCHMARK(BM_WindowBlindStep)->Args({640, 480})->Args({800, 600})->UseManualTime();

void BM_WindowScrollStep(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame window(w, h, 0);
  FillPattern(window, 5);
  gfxbench::RunAgainstMemcpy(state, window.bytes.size(), [&] { ScrollImage(window.view, 8, 0); });
}
BENCHMARK(BM_WindowScrollStep)->Args({640, 480})->Args({800, 600})->UseManualTime();

// The present call alone (the headless backend shows nothing, so this is
// the engine-side cost of asking).
void BM_PresentWindowRect(benchmark::State& state) {
  platform::WindowSpec spec;
  spec.clientWidth = 640;
  spec.clientHeight = 480;
  platform::WindowHandle window = platform::CreateWindow(spec);
  for (auto _ : state) platform::PresentWindowRect(window, platform::Rect{0, 0, 640, 480});
  platform::DestroyWindow(window);
}
BENCHMARK(BM_PresentWindowRect);

// A whole effect through PlayEffect with the real clock: wall time against
// the asked duration plus the 30 ms pause, the step count and the longest step.
void BM_WholeEffect(benchmark::State& state) {
  const int32_t type = static_cast<int32_t>(state.range(0));
  const int32_t durationMs = static_cast<int32_t>(state.range(1));
  platform::headless::Config config;
  config.realtime = true;
  platform::headless::Configure(config);
  BuildMultiplyTable();
  screenWidth = 640;
  screenHeight = 480;
  for (Sprite* s : {&sharedSurfaces.displaySurface, &sharedSurfaces.newSurface, &sharedSurfaces.tempSurface})
    s->CreateSurface(640, 480, 24);
  const auto folder = std::filesystem::temp_directory_path() / "ombrel-transitions-bench";
  std::filesystem::create_directories(folder);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  {
    Sprite mask;
    mask.CreateSurface(256, 1, 24);
    for (int x = 0; x < 256; ++x) mask.dib.RowFromTop(0)[x * 3] = static_cast<uint8_t>(x);
    mask.dib.SaveBmpFile("mask.bmp");
  }
  MainWindow owner;
  platform::WindowSpec spec;
  spec.procedure = MainWindowProc;
  spec.clientWidth = 640;
  spec.clientHeight = 480;
  owner.window = platform::CreateWindow(spec);
  MainWindow* previousOwner = mainWindow;
  mainWindow = &owner;

  double worstStep = 0, steps = 0, totalMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    PlayEffect(type, durationMs, "mask.bmp", nullptr);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(ms / 1000);
    totalMs = std::max(totalMs, ms);
    steps = effectState.lastTransitionSteps.steps;
    worstStep = std::max(worstStep, static_cast<double>(effectState.lastTransitionSteps.longestStepMs));
  }
  state.counters["steps"] = steps;
  state.counters["worst_total_ms"] = totalMs;
  state.counters["asked_ms"] = durationMs + 30;
  state.counters["worst_step_ms"] = worstStep;

  mainWindow = previousOwner;
  platform::DestroyWindow(owner.window);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  platform::headless::Configure(platform::headless::Config{});
}
BENCHMARK(BM_WholeEffect)
    ->ArgsProduct({{2, 10, 15, 18}, {125, 500, 1000}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
