// A page of 400 distinct kanji at a 72 px cell (a 24 px font at 3x): the real
// rasteriser's first draw and its cached draw, against FreeType alone
// rendering the same glyphs mono at the same size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/freetype_page.h"
#include "platform/encoding.h"
#include "platform/glyph_rasterizer.h"

namespace {

constexpr int kCell = 72;

// The first 400 characters of the first kanji level.
const std::vector<uint16_t>& PageCodes() {
  static const std::vector<uint16_t> codes = [] {
    std::vector<uint16_t> result;
    for (unsigned lead = 0x88; result.size() < 400; ++lead)
      for (unsigned trail = 0x40; trail <= 0xFC && result.size() < 400; ++trail) {
        auto code = static_cast<uint16_t>(lead << 8 | trail);
        if (code >= 0x889F && platform::Cp932CodePoint(code) != 0) result.push_back(code);
      }
    return result;
  }();
  return codes;
}

platform::RasterFont* PageFont() {
  platform::FontRequest request;
  request.face = platform::Utf8ToCp932("ＭＳ ゴシック");
  request.height = kCell;
  request.width = kCell / 2;
  return platform::glyphRasterizer.createFont(request);
}

void DrawPage(platform::RasterFont* font) {
  for (uint16_t code : PageCodes()) benchmark::DoNotOptimize(platform::glyphRasterizer.renderGlyph(font, code)->bits);
}

void GlyphPageFirstDraw(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    platform::DropGlyphCaches();
    state.ResumeTiming();
    platform::RasterFont* font = PageFont();
    DrawPage(font);
    platform::glyphRasterizer.destroyFont(font);
  }
  state.SetItemsProcessed(state.iterations() * 400);
}

void GlyphPageFromCache(benchmark::State& state) {
  platform::RasterFont* font = PageFont();
  DrawPage(font);
  for (auto _ : state) DrawPage(font);
  platform::glyphRasterizer.destroyFont(font);
  state.SetItemsProcessed(state.iterations() * 400);
}

// The baseline: FreeType loading and scan-converting each glyph, nothing else.
void FreeTypeAloneGlyphPage(benchmark::State& state) {
  ftbench::FreeTypePage page(PageCodes(), kCell, kCell);
  if (!page.Ready()) {
    state.SkipWithError("IPAGothic is not installed");
    return;
  }
  for (auto _ : state) page.Draw();
  state.SetItemsProcessed(state.iterations() * 400);
}

BENCHMARK(GlyphPageFirstDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlyphPageFromCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreeTypeAloneGlyphPage)->Unit(benchmark::kMicrosecond);

}  // namespace
