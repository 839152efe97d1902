// The text window's hot paths on an 800 x 600 screen: a page of 400 distinct
// full-width bold glyphs at 24 px drawn for the first time (rasterise, filter,
// blend) against FreeType alone scan-converting them, next to the rasteriser
// alone; the same page from the glyph cache against a frame memcpy, and a
// whole page of display text at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/freetype_page.h"
#include "bench/graphics_bench_support.h"
#include "core/main_window.h"
#include "graphics/shared_surfaces.h"
#include "platform/glyph_rasterizer.h"
#include "tests/support/hidden_main_window.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/text_engine.h"
#include "textwindow/text_out.h"
#include "textwindow/text_window.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kGlyphs = 400;
constexpr int kFontSize = 24;
constexpr int kColumns = 25;

// 400 distinct kanji from the first level of the character set.
std::vector<std::string> DistinctKanji() {
  std::vector<std::string> pairs;
  for (int lead = 0x88; pairs.size() < kGlyphs; ++lead) {
    for (int trail = lead == 0x88 ? 0x9F : 0x40; trail <= 0xFC && pairs.size() < kGlyphs; ++trail) {
      if (trail == 0x7F) continue;
      pairs.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  return pairs;
}

// Every benchmark sets up its own screen: others that ran before it (in any
// order) may have left another size or window behind.
void PrepareScreen() {
  test_support::OpenHiddenMainWindow(kWidth, kHeight);
  for (Sprite* s : {&displaySurface, &newSurface, &backgroundSurface}) s->CreateSurface(kWidth, kHeight, 24);
  ApplyTextFullStartDefaults();
  RebuildTextLayer();
  ResetTextWindow();
  TextWindow& tw = textWindow;
  tw.fontWidth = tw.fontHeight = kFontSize;
  tw.textPitchX = kFontSize + 2;
  tw.textPitchY = kFontSize + 4;
  tw.textLeft = tw.textTop = 10;
  tw.textColumns = kColumns;
  tw.textRows = kGlyphs / kColumns + 1;
  tw.textWindowRightBottom[0] = kWidth - 1;
  tw.textWindowRightBottom[1] = kHeight - 1;
}

void DrawPage(const std::vector<std::string>& kanji) {
  const TextWindow& tw = textWindow;
  for (int k = 0; k < kGlyphs; ++k) {
    const int x = tw.textLeft + (k % kColumns) * tw.textPitchX, y = tw.textTop + (k / kColumns) * tw.textPitchY;
    DrawGlyph(kanji[k].c_str(), x, y, 0xFFFFFF, false);
  }
}

size_t FrameBytes() { return static_cast<size_t>(platform::ImageView::StrideFor(kWidth)) * kHeight; }

// "ratio_to_freetype": FreeType's time for the same glyphs at the same em box
// (2W x H of the 3x font), measured after the draws, over the draw's time.
void TextWindowGlyphPageFirstDraw(benchmark::State& state) {
  PrepareScreen();
  const auto kanji = DistinctKanji();
  double drawSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ReleaseGlyphFonts();  // a fresh font: every glyph is rasterised again
    platform::DropGlyphCaches();
    CreateTextGlyphFont();
    DrawPage(kanji);
    benchmark::ClobberMemory();
    drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::vector<uint16_t> codes;
  for (const std::string& pair : kanji)
    codes.push_back(static_cast<uint16_t>(static_cast<unsigned char>(pair[0]) << 8 | static_cast<unsigned char>(pair[1])));
  ftbench::FreeTypePage freeType(codes, 3 * kFontSize, 3 * kFontSize);
  if (!freeType.Ready()) return state.SkipWithError("IPAGothic is not installed");
  const double perDraw = drawSeconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  const double perFreeType = freeType.SecondsPerPage(perDraw * 10);
  state.counters["ratio_to_freetype"] = perFreeType / perDraw;
  state.counters["freetype_ms"] = perFreeType * 1e3;
}

// What the rasteriser alone costs for the same glyphs and font request.
void TextWindowGlyphPageRasterizerAlone(benchmark::State& state) {
  const auto kanji = DistinctKanji();
  platform::FontRequest request;
  request.face = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック
  request.height = kFontSize * 3;
  request.width = kFontSize * 3 / 2;
  request.weight = 700;
  for (auto _ : state) {
    platform::DropGlyphCaches();
    platform::RasterFont* font = platform::glyphRasterizer.createFont(request);
    for (const std::string& pair : kanji) {
      const uint16_t code = static_cast<uint16_t>(static_cast<unsigned char>(pair[0]) << 8 |
                                                  static_cast<unsigned char>(pair[1]));
      benchmark::DoNotOptimize(platform::glyphRasterizer.renderGlyph(font, code));
    }
    platform::glyphRasterizer.destroyFont(font);
  }
}

void TextWindowGlyphPageFromCache(benchmark::State& state) {
  PrepareScreen();
  const auto kanji = DistinctKanji();
  CreateTextGlyphFont();
  DrawPage(kanji);  // fills the cache
  gfxbench::RunAgainstMemcpy(state, FrameBytes(), [&] { DrawPage(kanji); });
}

void TextWindowAtOncePage(benchmark::State& state) {
  PrepareScreen();
  std::string page;
  for (const std::string& pair : DistinctKanji()) page += pair;
  TextWindow& tw = textWindow;
  tw.textSpeed = 0;
  gfxbench::RunAgainstMemcpy(state, FrameBytes(), [&] {
    tw.textColumn = tw.textLine = 0;
    DisplayText(page.c_str(), 0);
  });
}

BENCHMARK(TextWindowGlyphPageFirstDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(TextWindowGlyphPageRasterizerAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(TextWindowGlyphPageFromCache)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TextWindowAtOncePage)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
