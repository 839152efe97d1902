// The screen-wide effects against memcpy of one frame: a monochrome and a
// negative filter pass over the whole composed screen, one shake step (the
// shifted picture and its black strips) and one zoom step of flushout/yugami
// (stretch, brighten, blend at 64).
#include <benchmark/benchmark.h>

#include <random>

#include "bench/graphics_bench_support.h"
#include "core/main_window.h"
#include "graphics/layer_state.h"
#include "graphics/multiply_table.h"
#include "graphics/screen_effects.h"
#include "graphics/layer_screen_filters.h"
#include "graphics/shared_surfaces.h"

namespace {

// Gives the surface a 24-bit image and fills every byte with noise from a fixed seed, so each run
// sees the same pixels.
void PrepareFrame(Sprite& s, int width, int height, uint32_t seed) {
  s.CreateSurface(width, height, 24);
  std::mt19937 random(seed);
  for (int i = 0; i < s.dib.imageBytes; ++i) s.dib.bits[i] = static_cast<uint8_t>(random());
}

// Counts stride times height, so the byte count includes any row padding and not just width times
// 3 per row.
size_t FrameBytes(const Sprite& s) { return static_cast<size_t>(s.dib.Stride()) * s.dib.height; }

// Takes the screen size from the w and h arguments. The new, display and temp surfaces get seeds
// 1, 2 and 3 so that no two frames match.
void Prepare(benchmark::State& state) {
  BuildMultiplyTable();
  screenWidth = static_cast<int>(state.range(0));
  screenHeight = static_cast<int>(state.range(1));
  PrepareFrame(sharedSurfaces.newSurface, screenWidth, screenHeight, 1);
  PrepareFrame(sharedSurfaces.displaySurface, screenWidth, screenHeight, 2);
  PrepareFrame(sharedSurfaces.tempSurface, screenWidth, screenHeight, 3);
}

void BM_MonochromeFilterFrame(benchmark::State& state) {
  Prepare(state);
  // Mono is on and nega off, so only the monochrome pass runs. The tint is set before the timed
  // loop.
  layerState.scene.monoMode = 1, layerState.scene.negaMode = 0;
  layerState.monoTintRed = 255, layerState.monoTintGreen = 200, layerState.monoTintBlue = 120;
  gfxbench::RunAgainstMemcpy(state, FrameBytes(sharedSurfaces.newSurface), [] {
    ApplyScreenFilters(&sharedSurfaces.newSurface.dib, 0, 0, screenWidth, screenHeight);
  });
  // Cleared after the run so the mode does not carry over into a later benchmark that reads
  // layerState.
  layerState.scene.monoMode = 0;
}

void BM_NegativeFilterFrame(benchmark::State& state) {
  Prepare(state);
  layerState.scene.monoMode = 0, layerState.scene.negaMode = 1;
  gfxbench::RunAgainstMemcpy(state, FrameBytes(sharedSurfaces.newSurface), [] {
    ApplyScreenFilters(&sharedSurfaces.newSurface.dib, 0, 0, screenWidth, screenHeight);
  });
  // Cleared for the same reason as the mono mode above.
  layerState.scene.negaMode = 0;
}

void BM_QuakeStep(benchmark::State& state) {
  Prepare(state);
  const platform::ImageView window = sharedSurfaces.newSurface.dib.View(),
                            picture = sharedSurfaces.displaySurface.dib.View();
  int step = 0;
  gfxbench::RunAgainstMemcpy(state, FrameBytes(sharedSurfaces.newSurface), [&] {
    // Offsets cycle every 7 steps in multiples of 3, from -9 to 9. Step 0 gives dx=-9, dy=-9; step
    // 1 gives dx=-6, dy=(5-3)*3=6.
    const int dx = (step % 7 - 3) * 3, dy = (step * 5 % 7 - 3) * 3;
    DrawShiftedPicture(window, picture, dx, dy);
    ++step;
  });
}

// Steps 4..31 in turn, so the stretch factor and brightening vary as in a run.
void BM_FlushoutStep(benchmark::State& state) {
  Prepare(state);
  int i = 4;
  gfxbench::RunAgainstMemcpy(state, FrameBytes(sharedSurfaces.newSurface), [&] {
    FlushoutStep(i);
    // After step 31 the count wraps back to 4.
    i = i == 31 ? 4 : i + 1;
  });
}

// Each benchmark below appends this chain, so it runs at 640x480 and 800x600 with manual timing.
#define FRAME_SIZES ArgNames({"w", "h"})->Args({640, 480})->Args({800, 600})->UseManualTime()
BENCHMARK(BM_MonochromeFilterFrame)->FRAME_SIZES;
BENCHMARK(BM_NegativeFilterFrame)->FRAME_SIZES;
BENCHMARK(BM_QuakeStep)->FRAME_SIZES;
BENCHMARK(BM_FlushoutStep)->FRAME_SIZES;

}  // namespace
