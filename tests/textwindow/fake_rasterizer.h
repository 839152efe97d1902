// A rasteriser for tests of the engine's glyph arithmetic: ink is whatever
// the test's shape says for each pixel of the character's advance box, with
// the same reference points as the real one (vertical: the top-right corner).
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/glyph_rasterizer.h"
#include "textwindow/text_out.h"

namespace text_test {

// The fake's fonts, handed out as the rasteriser's opaque font type.
struct FakeFont {
  platform::FontRequest request;
  std::map<uint16_t, std::pair<platform::GlyphInk, std::vector<uint8_t>>> glyphs;
};

// Ink of (column, row) of the box of `code` (width x height of the box).
using InkShape = std::function<bool(uint16_t code, int column, int row, int width, int height)>;

inline InkShape& CurrentShape() {
  static InkShape shape;
  return shape;
}

// Installs the fake for the test's life and puts the previous one back.
class FakeRasterizer {
 public:
  explicit FakeRasterizer(InkShape shape) : saved_(platform::glyphRasterizer) {
    ReleaseGlyphFonts();
    CurrentShape() = std::move(shape);
    platform::glyphRasterizer = {
        [](const platform::FontRequest& request) {
          return reinterpret_cast<platform::RasterFont*>(new FakeFont{request, {}});
        },
        [](platform::RasterFont* font) { delete reinterpret_cast<FakeFont*>(font); },
        [](platform::RasterFont* raster, uint16_t code) -> const platform::GlyphInk* {
          FakeFont* font = reinterpret_cast<FakeFont*>(raster);
          auto& [ink, bits] = font->glyphs[code];
          if (ink.advance != 0) return &ink;
          const bool vertical = font->request.escapement == -900;
          ink.advance = (code > 0xFF ? 2 : 1) * font->request.width;
          const int across = font->request.height, along = ink.advance;
          ink.width = vertical ? across : along;
          ink.height = vertical ? along : across;
          ink.left = vertical ? -across : 0;
          ink.stride = ink.width;
          bits.assign(static_cast<size_t>(ink.width) * ink.height, 0);
          for (int y = 0; y < ink.height; ++y)
            for (int x = 0; x < ink.width; ++x)
              if (CurrentShape()(code, x, y, ink.width, ink.height)) bits[y * ink.stride + x] = 255;
          ink.bits = bits.data();
          return &ink;
        },
        [] { return std::vector<std::string>{}; }};
  }
  ~FakeRasterizer() {
    ReleaseGlyphFonts();
    platform::glyphRasterizer = saved_;
  }

 private:
  platform::GlyphRasterizer saved_;
};

}  // namespace text_test
