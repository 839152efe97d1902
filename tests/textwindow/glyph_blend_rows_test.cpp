// The glyph blend's vector forms against the scalar reference, and the
// reference against the multiply table.
#include "textwindow/glyph_blend_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/kernels/blend_rows.h"
#include "graphics/multiply_table.h"
#include "tests/graphics/kernel_levels.h"

namespace {

// The 17 levels of the 3 x 3 filter.
constexpr uint8_t Level(int k) { return static_cast<uint8_t>(k * 255 / 16); }

TEST(GlyphBlendReference, EveryLevelOverEveryDisplayByteFollowsTheTable) {
  BuildMultiplyTable();
  const uint32_t rgb = 0x30A0FF;
  for (int level = 0; level <= 16; ++level) {
    for (int left = 0; left <= 16; left += 4) {
      for (int d = 0; d < 256; ++d) {
        const uint8_t coverage[2] = {Level(left), Level(level)};
        uint8_t display[6] = {0, 0, 0, static_cast<uint8_t>(d), static_cast<uint8_t>(d), static_cast<uint8_t>(d)};
        uint8_t layer[6] = {};
        BlendGlyphRowReference(display, layer, coverage, 2, rgb, true);
        const int a = Level(level);
        for (int c = 0; c < 3; ++c) {
          const int colour = (rgb >> (8 * c)) & 0xFF;
          const int ink = MultiplyByTable(a, colour);
          const int shaded = MultiplyByTable(255 - Level(left), d);
          ASSERT_EQ(layer[3 + c], ink);
          ASSERT_EQ(display[3 + c], std::min(255, MultiplyByTable(255 - a, shaded) + ink)) << level << " " << d;
        }
      }
    }
  }
}

class GlyphBlendRows : public gfxtest::KernelLevelTest {};
INSTANTIATE_TEST_SUITE_P(EveryForm, GlyphBlendRows, gfxtest::EveryKernelLevel(), gfxtest::KernelLevelTestName);

// Every row length up to a few vectors and the screen's widths, with and
// without the shadow, over filter levels and arbitrary weights; the bytes
// around the row stay as they were.
TEST_P(GlyphBlendRows, EveryLengthMatchesTheReferenceAndStaysInsideTheRow) {
  constexpr size_t kGuard = 64;
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  for (size_t n : {255, 256, 257, 511, 513, 640, 800}) lengths.push_back(n);
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<uint8_t>(seed >> 16); };
  for (bool shadow : {false, true}) {
    for (size_t n : lengths) {
      for (bool levels : {true, false}) {
        std::vector<uint8_t> coverage(n), display(3 * n + 2 * kGuard), layer(3 * n + 2 * kGuard);
        for (auto& c : coverage) c = levels ? Level(next() % 17) : next();
        for (auto& d : display) d = next();
        for (auto& l : layer) l = next();
        const uint32_t rgb = static_cast<uint32_t>(next()) << 16 | next() << 8 | next();
        std::vector<uint8_t> wantDisplay = display, wantLayer = layer;
        BlendGlyphRowReference(wantDisplay.data() + kGuard, wantLayer.data() + kGuard, coverage.data(), n, rgb, shadow);
        BlendGlyphRow(display.data() + kGuard, layer.data() + kGuard, coverage.data(), n, rgb, shadow);
        ASSERT_EQ(display, wantDisplay) << "length " << n << " shadow " << shadow << " levels " << levels;
        ASSERT_EQ(layer, wantLayer) << "length " << n << " shadow " << shadow << " levels " << levels;
      }
    }
  }
}

// Shapes of coverage that take their own ways through the row: blank rows
// and 64-pixel chunks (a blank chunk after ink still darkens its first
// pixel), runs of 0 and 255 of every length from 1 to 7, and ink that ends
// at a chunk's last pixel or starts at the next one's first.
// Runs of 1, 1, 2, 2, ... 7, 7 pixels, inked and blank in turn.
bool RunOfLength(size_t p) {
  for (size_t length = 1, parity = 0;; ++parity) {
    if (p < length) return parity % 2 == 0;
    p -= length;
    if (parity % 2 == 1) length = length % 7 + 1;
  }
}

struct CoverageShape {
  const char* name;
  uint8_t (*at)(size_t p, size_t n);
};
constexpr CoverageShape kCoverageShapes[] = {
    {"blank", [](size_t, size_t) -> uint8_t { return 0; }},
    {"full", [](size_t, size_t) -> uint8_t { return 255; }},
    {"runs of 0 and 255", [](size_t p, size_t) -> uint8_t { return RunOfLength(p) ? 255 : 0; }},
    {"runs with levels between",
     [](size_t p, size_t) -> uint8_t { return p % 9 < 3 ? 0 : p % 9 < 6 ? 255 : Level(p % 17); }},
    {"ink up to the first chunk's end", [](size_t p, size_t) -> uint8_t { return p < 64 ? Level(5 + p % 12) : 0; }},
    {"ink from the second chunk on", [](size_t p, size_t) -> uint8_t { return p >= 64 ? 255 : 0; }},
    {"one inked pixel last", [](size_t p, size_t n) -> uint8_t { return p + 1 == n ? 200 : 0; }},
};

TEST_P(GlyphBlendRows, CoverageShapesMatchTheReference) {
  constexpr size_t kGuard = 16;
  for (const CoverageShape& shape : kCoverageShapes) {
    for (size_t n : {1, 2, 5, 6, 7, 16, 24, 63, 64, 65, 69, 70, 128, 129, 200, 800}) {
      for (bool shadow : {false, true}) {
        std::vector<uint8_t> coverage(n), display(3 * n + 2 * kGuard), layer(3 * n + 2 * kGuard, 0xAA);
        for (size_t p = 0; p < n; ++p) coverage[p] = shape.at(p, n);
        for (size_t i = 0; i < display.size(); ++i) display[i] = static_cast<uint8_t>(37 * i + 11);
        std::vector<uint8_t> wantDisplay = display, wantLayer = layer;
        BlendGlyphRowReference(wantDisplay.data() + kGuard, wantLayer.data() + kGuard, coverage.data(), n, 0xE0307F,
                               shadow);
        BlendGlyphRow(display.data() + kGuard, layer.data() + kGuard, coverage.data(), n, 0xE0307F, shadow);
        ASSERT_EQ(display, wantDisplay) << shape.name << ", length " << n << ", shadow " << shadow;
        ASSERT_EQ(layer, wantLayer) << shape.name << ", length " << n << ", shadow " << shadow;
      }
    }
  }
}

// A glyph's rows as the text window passes them: the display bottom-up, the
// layer top-down, each with padding after its rows; blank and full rows
// among inked ones. Every row gets the reference's bytes and the padding
// stays as it was, but for the display pixel after each row when it is
// shaded: that one is darkened as a next pixel without ink would be.
TEST_P(GlyphBlendRows, RowsWithStridesMatchTheReferenceRowByRow) {
  constexpr size_t kRows = 6;
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<uint8_t>(seed >> 16); };
  for (size_t width : {5, 10, 16, 21, 24, 32, 70}) {
    for (auto [shadow, shadeAfter] : {std::pair{false, false}, {true, false}, {true, true}, {false, true}}) {
      const size_t coverageStride = width + 3, displayStride = 3 * width + 5, layerStride = 3 * width + 8;
      std::vector<uint8_t> coverage(kRows * coverageStride), display(kRows * displayStride), layer(kRows * layerStride);
      for (size_t r = 0; r < kRows; ++r) {
        for (size_t p = 0; p < width; ++p)
          coverage[r * coverageStride + p] = r == 0 || r == 4 ? 0 : r == 1 ? 255 : next();
      }
      for (auto& d : display) d = next();
      for (auto& l : layer) l = next();
      std::vector<uint8_t> wantDisplay = display, wantLayer = layer;
      for (size_t r = 0; r < kRows; ++r) {
        std::vector<uint8_t> row(coverage.begin() + r * coverageStride, coverage.begin() + r * coverageStride + width);
        std::vector<uint8_t> rowLayer(3 * width + 3);
        row.push_back(0);
        const size_t shaded = shadow && shadeAfter ? width + 1 : width;
        BlendGlyphRowReference(wantDisplay.data() + (kRows - 1 - r) * displayStride, rowLayer.data(), row.data(),
                               shaded, 0x5A10C3, shadow);
        std::copy_n(rowLayer.begin(), 3 * width, wantLayer.begin() + r * layerStride);
      }
      const GlyphRows rows{display.data() + (kRows - 1) * displayStride,
                           -static_cast<ptrdiff_t>(displayStride),
                           layer.data(),
                           static_cast<ptrdiff_t>(layerStride),
                           coverage.data(),
                           static_cast<ptrdiff_t>(coverageStride),
                           width,
                           kRows,
                           shadeAfter};
      BlendGlyphRows(rows, 0x5A10C3, shadow);
      ASSERT_EQ(display, wantDisplay) << "width " << width << " shadow " << shadow << " shade after " << shadeAfter;
      ASSERT_EQ(layer, wantLayer) << "width " << width << " shadow " << shadow << " shade after " << shadeAfter;
    }
  }
}

}  // namespace
