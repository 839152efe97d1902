// A page of 400 distinct kanji at a 72 px cell (a 24 px font at 3x): the real
// rasteriser's first draw and its cached draw, against FreeType alone
// rendering the same glyphs mono at the same size.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

#include "platform/encoding.h"
#include "platform/glyph_rasterizer.h"

namespace {

constexpr int kCell = 72;
constexpr const char* kGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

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
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kGothicFile, 0, &face) != 0) {
    state.SkipWithError("IPAGothic is not installed");
    return;
  }
  FT_Set_Pixel_Sizes(face, kCell, kCell);
  std::vector<char32_t> codePoints;
  for (uint16_t code : PageCodes()) codePoints.push_back(platform::Cp932CodePoint(code));
  for (auto _ : state) {
    for (char32_t cp : codePoints) {
      FT_Load_Char(face, cp, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO | FT_LOAD_RENDER);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * 400);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

BENCHMARK(GlyphPageFirstDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlyphPageFromCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreeTypeAloneGlyphPage)->Unit(benchmark::kMicrosecond);

}  // namespace
