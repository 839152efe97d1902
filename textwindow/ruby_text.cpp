// DrawRubyText: each reading character rendered at three times the ruby size,
// filtered like the text glyphs and blended above (vertical: beside) its base.
#include "textwindow/ruby_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/multiply_table.h"
#include "graphics/shared_surfaces.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/text_out.h"
#include "textwindow/text_window.h"
#include "textwindow/window_operations.h"

namespace {

// Every ruby font is created with this weight, whatever textBold says, so readings are always
// bold.
constexpr int kBoldWeight = 700;
// All renders share this buffer. It is resized to at least w*h before each render, so after a
// large glyph size a smaller one reuses the front of the buffer.
std::vector<uint8_t> rubyCoverage;  // grows only

// DIB rows are stored bottom-up, so row y from the top is stored row height-1-y. For example, with
// height 480, y=0 is stored row 479. The stride is that of a 24-bit row of the surface's width.
uint8_t* RowFromTop(Sprite& surface, int y) {
  return surface.dib.bits + static_cast<size_t>(surface.dib.height - 1 - y) * DibStride(24, surface.dib.width);
}

// rows[c][a] is channel c of the colour scaled by a. The display pixel keeps (255-a)/255 of itself
// and adds that value. With intoLayer, the text layer gets the scaled colour and the alpha map
// gets a, so the layer can be composed again later.
void BlendRubyPixel(int px, int py, int a, const uint8_t* const* rows, bool intoLayer) {
  TextWindow& tw = textWindow;
  // Pixels off the screen are dropped. Callers have already checked that both surfaces and the
  // alpha map cover the whole screen, so the writes below need no other bound.
  if (px < 0 || py < 0 || px >= screenWidth || py >= screenHeight) return;
  uint8_t* d = RowFromTop(displaySurface, py) + px * 3;
  for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(MultiplyByTable(d[c], 255 - a) + rows[c][a]);
  if (intoLayer) {
    uint8_t* layer = RowFromTop(tw.textLayerSurface, py) + px * 3;
    for (int c = 0; c < 3; ++c) layer[c] = rows[c][a];
    // The alpha map uses the same bottom-up row order as the DIB: screen row py is map row
    // screenHeight-1-py.
    tw.textAlphaMap[static_cast<size_t>(screenHeight - 1 - py) * screenWidth + px] = static_cast<uint8_t>(a);
  }
  // A hard shadow on the display only.
  if (a > 64 && tw.textShadow && px + 1 < screenWidth) d[3] /= 4, d[4] /= 4, d[5] /= 4;
}

}  // namespace

// Odd sizes round down. A 25x25 font with rubyWidth at -1 gives 12x12 ruby glyphs.
void RubyGlyphSize(int* width, int* height) {
  const TextWindow& tw = textWindow;
  if (tw.rubyWidth == -1) {
    *width = tw.fontWidth / 2;
    *height = tw.fontHeight / 2;
  } else {
    *width = tw.rubyWidth;
    *height = tw.rubyHeight;
  }
}

// Byte counts are halved because characters are two bytes. Example: "(ABCD/efgh)" with open 0 has
// its slash at 5 and its ')' at 10, so base (5-0-1)/2 = 2 and reading (10-5-1)/2 = 2. Without a
// '/', the reading count is 0.
RubyCounts CountRubyGroup(const char* text, int64_t open, int64_t length) {
  const char* slash = std::strchr(text + open + 1, '/');
  const int64_t slashAt = slash ? slash - text : length;
  const char* close = slash ? std::strchr(slash + 1, ')') : nullptr;
  const int64_t closeAt = close ? close - text : length;
  return RubyCounts{(slashAt - open - 1) / 2, slash ? (closeAt - slashAt - 1) / 2 : 0};
}

// The base is measured by the text pitch, but the extra room is measured against fontWidth.
// Example: pitch 26, fontWidth 24, ruby width 12, b=1, r=3 gives readingLength 36 > 26, so extra
// is 36-24 = 12.
RubyRoom MeasureRubyGroup(int64_t x, int64_t baseCharacters, int64_t readingCharacters) {
  const TextWindow& tw = textWindow;
  int w = 0, h = 0;
  RubyGlyphSize(&w, &h);
  RubyRoom room;
  if (VerticalWriting()) {
    const int64_t baseLength = baseCharacters * tw.fontHeight, readingLength = readingCharacters * h;
    if (readingLength > baseLength) room.extra = readingLength - baseLength;
    return room;
  }
  const int64_t baseLength = baseCharacters * tw.textPitchX, readingLength = readingCharacters * w;
  // x is absolute here, so the line's end includes textLeft.
  const int64_t lineEnd = tw.textLeft + int64_t{tw.textPitchX} * tw.textColumns;
  if (readingLength > baseLength) {
    room.wrapFirst = x + tw.textPitchX + readingLength >= lineEnd;
    room.extra = readingLength - baseCharacters * tw.fontWidth;
  } else {
    // Example: textLeft 0, 20 columns at pitch 26 gives lineEnd 520. A two-character base with a
    // short reading then wraps once x+78 >= 520, that is, from x 442.
    room.wrapFirst = x + tw.textPitchX * (baseCharacters + 1) >= lineEnd;
  }
  return room;
}

// (bytesFromOpen*pitch)/2 is (2b+1)*pitch/2, since the count includes the '(' byte. Example: b=2,
// pitch 26, bytesFromOpen 5 gives 65 + extra.
int32_t RubyBaseWidth(int64_t extra, int64_t bytesFromOpen) {
  // Far outside any screen when it does not fit, as the engine's positions are.
  constexpr int64_t kFar = int64_t{1} << 30;
  return static_cast<int32_t>(std::clamp<int64_t>(extra + (bytesFromOpen * textWindow.textPitchX) / 2, -kFar, kFar));
}

namespace {

// Where a reading went: its first glyph's corner, the glyph size and how far
// the glyphs reach along the base (the final offset).
struct RubyExtent {
  // x and y already include the shift beside or above the base. length is the summed steps plus
  // the first centring offset.
  int x, y, w, h, length;
};

// Renders each character of the reading at three times the ruby size and
// hands `blend` every ruby pixel's target position and coverage. Nothing is
// drawn (false) for a glyph size outside 1..limit or a reading shorter than
// one double-byte character.
template <typename Blend>
bool RenderRubyGlyphs(int x, int y, const char* reading, int limitW, int limitH, Blend blend, RubyExtent* extent) {
  TextWindow& tw = textWindow;
  int w, h;
  RubyGlyphSize(&w, &h);
  // n is the reading's length in bytes, not in characters.
  const int n = static_cast<int>(std::strlen(reading));
  if (w <= 0 || h <= 0 || w > limitW || h > limitH || n < 2) return false;
  Sprite& surface = tw.rubySurface;
  // The work surface is three times the glyph size and persists between calls. It is rebuilt only
  // when it is too small, so it may be larger than this render needs.
  if (!surface.HasImage() || surface.dib.width < w * 3 || surface.dib.height < h * 3) {
    surface.ReleaseSpriteSurface();
    surface.CreateSurface(w * 3, h * 3, 24);
    if (!surface.HasImage()) return false;
  }
  const bool vertical = VerticalWriting();
  // A vertical reading sits one font width to the right of its base column; a horizontal one sits
  // one ruby height above the base's top.
  if (vertical) x += tw.fontWidth; else y -= h;
  TextDc dc;
  // When rubyFontFace's first byte is zero, the text's own face is used.
  dc.font = CreateGlyphFont(h * 3, w * 3 / 2, kBoldWeight, vertical, tw.rubyFontFace[0] ? tw.rubyFontFace : tw.fontFace);
  dc.backgroundMode = BackgroundMode::kTransparent;

  // A step far beyond any screen is cut, so the positions stay in range
  // (callers keep x and y within 2^30).
  constexpr int64_t kFarStep = int64_t{1} << 20;
  int step, offset = 0;
  if (vertical) {
    // n >= 2 here, so n/2 is never zero. Example: rubyBaseWidth 100, n=4 gives 100/2/2 = 25. With
    // h=12 the step stays 25 and the first offset is (25-12)/2 = 6. A step below h is raised to h,
    // so vertical glyphs never overlap.
    step = static_cast<int>(std::clamp<int64_t>(tw.rubyBaseWidth / (n / 2) / 2, -kFarStep, kFarStep));
    if (step < h) step = h;
    if (step > h) offset = (step - h) / 2;
  } else {
    // Example: rubyBaseWidth 65, n=4 gives 130/5 = 26, and with w=12 the offset is 7. Horizontal
    // steps have no floor, so a step below w makes glyphs overlap, and then offset starts at 0.
    step = static_cast<int>(std::clamp<int64_t>(int64_t{tw.rubyBaseWidth} * 2 / (n + 1), -kFarStep, kFarStep));
    offset = step > w ? (step - w) / 2 : 0;
  }
  rubyCoverage.resize(std::max(rubyCoverage.size(), static_cast<size_t>(w) * h));
  // One pass per two bytes, rounding up. n=4 gives 2 passes; n=5 gives 3, the last with a single
  // byte.
  for (int k = 0; k < (n - 1) / 2 + 1; ++k) {
    const char* pair = reading + 2 * k;
    // The whole work area is cleared each pass, because the filter reads all of it.
    FillDibRect(&surface.dib, 0, 0, w * 3, h * 3, 0);
    TextOutA(surface, dc, vertical ? w * 3 : 0, 0, pair, pair[1] != '\0' ? 2 : 1);
    // The 3w x 3h render is reduced to w x h coverage values in rubyCoverage.
    FilterGlyphCoverage(surface, w, h, rubyCoverage.data());
    for (int i = 0; i < h; ++i) {
      for (int j = 0; j < w; ++j) {
        const int a = rubyCoverage[static_cast<size_t>(i) * w + j];
        if (vertical) blend(x + j, y + offset + i, a);
        else blend(x + offset + j, y + i, a);
      }
    }
    // Each glyph moves on by one step. The total after the last glyph becomes the extent's length.
    offset += step;
  }
  *extent = RubyExtent{x, y, w, h, offset};
  return true;
}

// Each table row holds 256 entries, one channel value times 0..255. rows[0] comes from rgb's low
// byte, which matches byte 0 of a DIB pixel.
const uint8_t* const* ColourRows(int32_t rgb, const uint8_t* rows[3]) {
  rows[0] = &multiplyTable[(rgb & 0xFF) << 8];
  rows[1] = &multiplyTable[((rgb >> 8) & 0xFF) << 8];
  rows[2] = &multiplyTable[((rgb >> 16) & 0xFF) << 8];
  return rows;
}

}  // namespace

// Nothing is drawn unless the display, the text layer and the alpha map all cover the screen,
// because BlendRubyPixel checks only the screen bounds.
void DrawRubyText(int x, int y, const char* reading, int intoLayer, int32_t rgb) {
  TextWindow& tw = textWindow;
  for (const Sprite* target : {&displaySurface, &tw.textLayerSurface}) {
    if (!target->HasImage() || target->dib.width < screenWidth || target->dib.height < screenHeight) return;
  }
  if (!AlphaMapCoversScreen()) return;
  const uint8_t* table[3];
  const uint8_t* const* rows = ColourRows(rgb, table);
  RubyExtent e;
  const auto blend = [&](int px, int py, int a) { BlendRubyPixel(px, py, a, rows, intoLayer); };
  // The glyph size must fit within the screen, or nothing is drawn and nothing is presented.
  if (!RenderRubyGlyphs(x, y, reading, screenWidth, screenHeight, blend, &e)) return;
  // Only the strip the reading covers is presented. Vertically it is one glyph wide and length
  // tall; horizontally it is length wide and one glyph tall.
  if (VerticalWriting()) PresentRect(e.x, e.y, e.w, e.length); else PresentRect(e.x, e.y, e.length, e.h);
}

// Clipping uses cellWidth rather than the sprite's width, so a reading cannot spill into the
// neighbouring cell. Nothing is presented, and a reading that cannot be drawn is simply skipped.
void DrawRubyTextToCell(Sprite& target, int cellWidth, int x, int y, const char* reading, int32_t rgb) {
  const TextWindow& tw = textWindow;
  if (!target.HasImage()) return;
  const int height = target.dib.height;
  const uint8_t* table[3];
  const uint8_t* const* rows = ColourRows(rgb, table);
  const auto pixel = [&](int px, int py) -> uint8_t* {
    if (px < 0 || py < 0 || px >= cellWidth || py >= height) return nullptr;
    return target.dib.RowFromTop(py) + static_cast<size_t>(px) * 3;
  };
  const auto blend = [&](int px, int py, int a) {
    uint8_t* d = pixel(px, py);
    if (d == nullptr) return;
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(MultiplyByTable(d[c], 255 - a) + rows[c][a]);
    // The shadow darkens the pixel to the right only when that pixel lies inside the cell.
    if (a > 64 && tw.textShadow)
      if (uint8_t* right = pixel(px + 1, py)) right[0] /= 4, right[1] /= 4, right[2] /= 4;
  };
  RubyExtent e;
  RenderRubyGlyphs(x, y, reading, cellWidth, height, blend, &e);
}
