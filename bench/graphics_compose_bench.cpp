// The compositor: a full frame of a background, 20 sprites and three standing
// images against memcpy of one frame over the scene's working set; the same
// with 100 sprites, which must fit in one 60 Hz frame; a small sprite's move
// recomposing only its rectangle; and the cost of scanning 1000 mostly empty
// slots for a 40x40 rect.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "bench/graphics_bench_support.h"
#include "core/main_window.h"
#include "graphics/compose_screen.h"
#include "graphics/compositor_seams.h"
#include "graphics/dirty_rect.h"
#include "graphics/layer_state.h"
#include "graphics/multiply_table.h"
#include "graphics/shared_surfaces.h"

namespace {

constexpr int kBenchSprites = 20;

void FillRandom(Sprite& s, uint32_t seed) {
  std::mt19937 random(seed);
  for (int i = 0; i < s.dib.imageBytes; ++i) s.dib.bits[i] = static_cast<uint8_t>(random());
}

// Half the pixels of a keyed sprite carry its top-left colour.
void AddKeyRuns(Sprite& s, uint32_t seed) {
  std::mt19937 random(seed);
  const uint8_t* key = s.dib.RowFromTop(0);
  for (int y = 0; y < s.dib.height; ++y)
    for (int x = (y == 0); x < s.dib.width; ++x)
      if (random() & 1) std::memcpy(s.dib.RowFromTop(y) + x * 3, key, 3);
}

// A figure's mask: opaque in the middle half of each row, transparent at the
// sides, with a soft edge of 8 pixels.
void ShapeMask(Sprite& s) {
  const int half = s.dib.width / 2;
  for (int y = 0; y < s.dib.height; ++y) {
    uint8_t* mask = s.dib.RowFromTop(y) + half * 3;
    for (int x = 0; x < half; ++x) {
      const int inside = std::min(x - half / 4, 3 * half / 4 - x);
      const uint8_t m = inside >= 8 ? 0 : inside <= 0 ? 255 : static_cast<uint8_t>(255 - inside * 32);
      mask[x * 3] = mask[x * 3 + 1] = mask[x * 3 + 2] = m;
    }
  }
}

// A typical scene: a background, 20 keyed 64x64 sprites spread over the
// screen (a quarter of them half transparent), and three 200x400 standing
// images with mask halves (shaped like a figure, or random noise at worst).
void BuildScene(int width, int height, bool randomMasks = false, int spriteCount = kBenchSprites) {
  BuildMultiplyTable();
  screenWidth = width;
  screenHeight = height;
  ResetLayerState();
  ResetCompositorSeams();
  for (Sprite* s : {&newSurface, &backgroundSurface}) s->CreateSurface(width, height, 24);
  FillRandom(backgroundSurface, 1);
  for (int i = 0; i < spriteCount; ++i) {
    const int n = i * 37 % kSpriteCount;
    Sprite& s = sprites[n];
    s.CreateSurface(64, 64, 24);
    FillRandom(s, 10 + i);
    AddKeyRuns(s, 50 + i);
    s.transMode = kTransKeyTopLeft;
    s.alpha = i % 4 == 0 ? 160 : -1;
    std::strcpy(spriteNames[n], "bench");
    spriteX[n] = (i * 97) % (width - 64);
    spriteY[n] = (i * 61) % (height - 64);
    spriteVisible[n] = 1;
  }
  const int positions[kStandingCount] = {width / 4, width / 2, 3 * (width / 4)};
  for (int slot = 0; slot < kStandingCount; ++slot) {
    Sprite& s = standingSurfaces[slot];
    s.CreateSurface(400, 400, 24);  // colour and mask halves of 200 x 400
    FillRandom(s, 100 + slot);
    if (!randomMasks) ShapeMask(s);
    s.transMode = kTransColourAndMask;
    std::strcpy(standingNames[slot], "bench");
    standingX[slot] = positions[slot] - 100;
    standingY[slot] = height - 400;
  }
}

void RunFullFrame(benchmark::State& state, int width, int height, bool randomMasks, int spriteCount) {
  BuildScene(width, height, randomMasks, spriteCount);
  MainWindow window;
  // The background, the frame composed into, the sprites and the standing images.
  size_t working = static_cast<size_t>(backgroundSurface.dib.imageBytes) + newSurface.dib.imageBytes;
  for (int i = 0; i < spriteCount; ++i) working += sprites[i * 37 % kSpriteCount].dib.imageBytes;
  for (const Sprite& s : standingSurfaces) working += s.dib.imageBytes;
  gfxbench::RunAgainstMemcpy(
      state, static_cast<size_t>(width) * height * 3, [&] { ComposeScreenRect(nullptr); }, {}, {working});
}

void BM_ComposeFullFrame(benchmark::State& state) {
  RunFullFrame(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0,
               kBenchSprites);
}
BENCHMARK(BM_ComposeFullFrame)
    ->ArgNames({"w", "h", "random_masks"})
    ->ArgsProduct({{640}, {480}, {0, 1}})
    ->ArgsProduct({{800}, {600}, {0, 1}})
    ->UseManualTime();

// A full redraw with 100 visible keyed sprites; "of_60hz_frame" is the share
// of a 16.7 ms frame it takes (it must stay below 1).
void BM_ComposeHundredSprites(benchmark::State& state) {
  RunFullFrame(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false, 100);
  // The memcpy time over the ratio is the time of one redraw.
  const double ratio = state.counters["ratio_to_memcpy"].value;
  if (ratio > 0) state.counters["of_60hz_frame"] = state.counters["memcpy_us"].value / ratio * 1e-6 * 60;
}
BENCHMARK(BM_ComposeHundredSprites)->ArgNames({"w", "h"})->Args({640, 480})->Args({800, 600})->UseManualTime();

// A 32x32 sprite stepping 4 pixels: old and new rectangles composed as one.
void BM_ComposeSmallSpriteMove(benchmark::State& state) {
  BuildScene(640, 480);
  constexpr int kMover = 3;
  Sprite& mover = sprites[kMover];
  mover.CreateSurface(32, 32, 24);
  FillRandom(mover, 7);
  mover.transMode = kTransKeyTopLeft;
  std::strcpy(spriteNames[kMover], "bench");
  spriteVisible[kMover] = 1;
  MainWindow window;
  int step = 0;
  auto move = [&] {
    ClearDirtyRect();
    spriteX[kMover] = 100 + (step & 63) * 4;
    spriteY[kMover] = 200;
    AddSpriteDirtyRect(kMover);
    spriteX[kMover] += 4;
    AddSpriteDirtyRect(kMover);
    ComposeScreenRect(&dirtyRect);
    ++step;
  };
  // The rectangle recomposed alone equals the same area of a whole frame.
  move();
  const InclusiveRect area = dirtyRect;
  Sprite whole;
  whole.CreateSurface(640, 480, 24);
  ComposeScreenRect(nullptr);
  std::memcpy(whole.dib.bits, newSurface.dib.bits, newSurface.dib.imageBytes);
  FillRandom(newSurface, 99);
  step = 0;
  move();
  for (int y = area.top; y <= area.bottom; ++y) {
    if (std::memcmp(newSurface.dib.RowFromTop(y) + area.left * 3, whole.dib.RowFromTop(y) + area.left * 3,
                    static_cast<size_t>(area.right - area.left + 1) * 3) != 0) {
      state.SkipWithError("a recomposed rectangle differs from the whole frame");
      return;
    }
  }
  const size_t rectBytes = static_cast<size_t>(area.right - area.left + 2) * (area.bottom - area.top + 2) * 3;
  gfxbench::RunAgainstMemcpy(state, rectBytes, move);
}
BENCHMARK(BM_ComposeSmallSpriteMove)->UseManualTime();

// 1000 slots, only the scene's 20 in use and none inside the rectangle: the
// per-composition cost of walking every table.
void BM_ComposeEmptySlotScan(benchmark::State& state) {
  BuildScene(640, 480);
  for (Sprite& s : standingSurfaces) s.ResetSprite();
  for (auto& name : standingNames) name[0] = '\0';
  MainWindow window;
  const InclusiveRect rect{600, 0, 639, 39};
  gfxbench::RunAgainstMemcpy(state, 40 * 40 * 3, [&] { ComposeScreenRect(&rect); });
}
BENCHMARK(BM_ComposeEmptySlotScan)->UseManualTime();

}  // namespace
