// The blitters at 640x480 and 800x600, whole frame and a 200x150 part, each as
// a ratio to memcpy of the drawn bytes over the same working set (the turned
// draws on one thread and on all). Every case is first checked equal to
// the table reference (or the plain rotated form) so an optimisation cannot drift.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "bench/graphics_bench_support.h"
#include "graphics/row_bands.h"
#include "tests/graphics/draw_sprite_reference.h"
#include "tests/graphics/draw_sprite_rotated_reference.h"

namespace {

// kPaletteOpacity is the 8-bit keyed draw at opacity 128; kPaletteFirstDraw
// the 8-bit keyed draw just after its pixels changed, which makes anew what
// the later draws of the same pixels reuse.
enum Kind { kCopy, kOpacity, kKey, kMask, kText, kPaletteKey, kPaletteOpacity, kPaletteFirstDraw };

void FillRandom(Sprite& s, uint32_t seed, bool halfKeys) {
  std::mt19937 random(seed);
  for (int i = 0; i < s.dib.imageBytes; ++i) s.dib.bits[i] = static_cast<uint8_t>(random());
  for (int i = 0; i < s.dib.paletteCount; ++i) {
    s.dib.palette[i] = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), 0};
  }
  if (!halfKeys) return;
  // Half of the pixels carry the key (the top-left pixel), in random runs.
  const int bytesPerPixel = s.dib.BitCount() / 8;
  const uint8_t* key = s.dib.RowFromTop(0);
  for (int y = 0; y < s.dib.height; ++y) {
    uint8_t* row = s.dib.RowFromTop(y);
    for (int x = (y == 0); x < s.dib.width; ++x) {
      if (random() & 1) std::memcpy(row + x * bytesPerPixel, key, bytesPerPixel);
    }
  }
}

// state.range: 0 kind, 1 frame width, 2 frame height, 3 part (0 whole frame, 1 200x150).
void BM_DrawSprite(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const int fw = static_cast<int>(state.range(1)), fh = static_cast<int>(state.range(2));
  const bool part = state.range(3) != 0;
  BuildMultiplyTable();
  screenWidth = fw;
  screenHeight = fh;
  const int w = part ? 200 : fw, h = part ? 150 : fh;
  Sprite target, check, source;
  target.CreateSurface(fw, fh, 24);
  check.CreateSurface(fw, fh, 24);
  FillRandom(target, 1, false);
  const bool mask = kind == kMask || kind == kText;
  const bool palette = kind >= kPaletteKey;
  source.CreateSurface(mask ? w * 2 : w, h, palette ? 8 : 24);
  FillRandom(source, 2, kind == kKey || palette);
  source.transMode = mask ? 1 : (kind == kKey || palette) ? 0 : 3;
  source.alpha = kind == kOpacity || kind == kPaletteOpacity ? 128 : -1;
  source.isTextSprite = kind == kText;
  // An odd offset for the part, so rows start off any alignment.
  const int x = part ? 101 : 0, y = part ? 33 : 0;
  std::memcpy(check.dib.bits, target.dib.bits, target.dib.imageBytes);
  source.DrawSprite(&target, nullptr, x, y);
  gfxtest::ReferenceDrawSprite(source, &check, nullptr, x, y);
  if (std::memcmp(target.dib.bits, check.dib.bits, target.dib.imageBytes) != 0) {
    state.SkipWithError("kernel differs from the table reference");
    return;
  }
  const gfxbench::FrameRows rows{static_cast<size_t>(w) * 3, static_cast<size_t>(h),
                                 static_cast<size_t>(w) * 3, static_cast<size_t>(target.dib.Stride()),
                                 static_cast<size_t>(x) * 3};
  gfxbench::RunAgainstMemcpy(
      state, static_cast<size_t>(w) * h * 3,
      [&] {
        if (kind == kPaletteFirstDraw) source.dib.PixelsChanged();
        source.DrawSprite(&target, nullptr, x, y);
      },
      part ? rows : gfxbench::FrameRows{},
      {static_cast<size_t>(target.dib.imageBytes) + static_cast<size_t>(source.dib.imageBytes)});
}

void DrawSpriteArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kind", "w", "h", "part"});
  for (int kind = kCopy; kind <= kPaletteFirstDraw; ++kind)
    for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}})
      for (int part : {0, 1}) b->Args({kind, w, h, part});
}
BENCHMARK(BM_DrawSprite)->Apply(DrawSpriteArgs)->UseManualTime();

// state.range: 0 mode (3, 1, or 5 = mode 3 additive), 1 angle, 2 scale %,
// 3 frame width, 4 frame height, 5 part, 6 threads (0: the machine's).
void BM_DrawSpriteRotated(benchmark::State& state) {
  const int modeArg = static_cast<int>(state.range(0));
  const int angle = static_cast<int>(state.range(1)), scale = static_cast<int>(state.range(2));
  const int fw = static_cast<int>(state.range(3)), fh = static_cast<int>(state.range(4));
  const bool part = state.range(5) != 0;
  LimitRowBandThreads(static_cast<int>(state.range(6)));
  BuildMultiplyTable();
  screenWidth = fw;
  screenHeight = fh;
  const int w = (part ? 200 : fw) * 100 / scale, h = (part ? 150 : fh) * 100 / scale;
  Sprite target, source;
  target.CreateSurface(fw, fh, 24);
  FillRandom(target, 1, false);
  const bool mask = modeArg == 1;
  source.CreateSurface(mask ? w * 2 : w, h, 24);
  FillRandom(source, 2, false);
  source.transMode = mask ? 1 : 3;
  const bool additive = modeArg == 5;
  const int cx = part ? 301 : fw / 2, cy = part ? 233 : fh / 2;
  // Drawn pixels: those that change on a black target from a cell of the
  // same size with no black (a masked cell is the left half of its picture).
  Sprite probe, shape;
  probe.CreateSurface(fw, fh, 24);
  shape.CreateSurface(w, h, 24);
  std::memset(shape.dib.bits, 1, static_cast<size_t>(shape.dib.imageBytes));
  shape.transMode = 3;
  shape.DrawSpriteRotated(&probe, cx, cy, scale, scale, angle, 0);
  Sprite check;
  check.CreateSurface(fw, fh, 24);
  std::memcpy(check.dib.bits, target.dib.bits, target.dib.imageBytes);
  source.DrawSpriteRotated(&target, cx, cy, scale, scale, angle, additive);
  gfxtest::ReferenceDrawRotated(source, &check, cx, cy, scale, scale, angle, additive);
  if (std::memcmp(target.dib.bits, check.dib.bits, target.dib.imageBytes) != 0) {
    LimitRowBandThreads(0);
    state.SkipWithError("kernel differs from the plain form");
    return;
  }
  size_t drawn = 0;
  for (int yy = 0; yy < fh; ++yy)
    for (int xx = 0; xx < fw; ++xx) drawn += probe.dib.RowFromTop(yy)[xx * 3] != 0;
  // The part is also timed against the row copy of the 200 x 150 rectangle it covers unturned.
  const gfxbench::FrameRows rows{600, 150, 600, static_cast<size_t>(target.dib.Stride()),
                                 static_cast<size_t>(cx - 100) * 3};
  gfxbench::RunAgainstMemcpy(
      state, drawn * 3, [&] { source.DrawSpriteRotated(&target, cx, cy, scale, scale, angle, additive); },
      part ? rows : gfxbench::FrameRows{},
      {static_cast<size_t>(target.dib.imageBytes) + static_cast<size_t>(source.dib.imageBytes)});
  state.counters["threads"] = RowBandThreads();
  LimitRowBandThreads(0);
}

void RotatedArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "angle", "scale", "w", "h", "part", "threads"});
  for (int mode : {3, 1, 5})
    for (int angle : {0, 33})
      for (int scale : {100, 200})
        for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}})
          for (int part : {0, 1})
            for (int threads : {1, 0}) b->Args({mode, angle, scale, w, h, part, threads});
}
BENCHMARK(BM_DrawSpriteRotated)->Apply(RotatedArgs)->UseManualTime();

}  // namespace
