// FreeType alone loading and scan-converting a page of glyphs mono at one em
// size, with nothing of the engine around it: the yardstick of the first-draw
// benchmarks, timed in the same run as the draw it is compared with.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/encoding.h"

namespace ftbench {

// The face every Japanese request resolves to on the benchmark machines.
constexpr const char* kGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

class FreeTypePage {
 public:
  // `codes` are Shift-JIS codes; the em box is emWidth x emHeight pixels.
  FreeTypePage(const std::vector<uint16_t>& codes, int emWidth, int emHeight) {
    if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, kGothicFile, 0, &face_) != 0) return;
    FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(emWidth), static_cast<FT_UInt>(emHeight));
    for (uint16_t code : codes) codePoints_.push_back(platform::Cp932CodePoint(code));
  }
  ~FreeTypePage() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  FreeTypePage(const FreeTypePage&) = delete;
  FreeTypePage& operator=(const FreeTypePage&) = delete;

  bool Ready() const { return face_ != nullptr; }

  void Draw() {
    for (char32_t cp : codePoints_) {
      FT_Load_Char(face_, cp, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO | FT_LOAD_RENDER);
      benchmark::DoNotOptimize(face_->glyph->bitmap.buffer);
    }
  }

  // Pages drawn for about `budgetSeconds` (20 ms to 200 ms); seconds per page.
  double SecondsPerPage(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const double budget = std::clamp(budgetSeconds, 0.02, 0.2);
    Draw();
    int64_t pages = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
      Draw();
      ++pages;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < budget);
    return elapsed / static_cast<double>(pages);
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  std::vector<char32_t> codePoints_;
};

}  // namespace ftbench
