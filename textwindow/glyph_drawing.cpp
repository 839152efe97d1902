// Glyphs of the message window: rendered white on black at three times their
// size, filtered to 17 coverage levels and blended through multiplyTable.
#include "textwindow/glyph_drawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/compose_screen.h"
#include "graphics/multiply_table.h"
#include "graphics/play_effect.h"
#include "graphics/shared_surfaces.h"
#include "platform/encoding.h"
#include "textwindow/glyph_blend_rows.h"
#include "textwindow/kinsoku.h"
#include "textwindow/text_window.h"
#include "textwindow/window_operations.h"

namespace {

constexpr int kBoldWeight = 700;
constexpr size_t kDrawTextStringBytes = 2987;
constexpr int kGlueLookAhead = 128;

TextDc glyphDc;  // the 3x glyph font's context: white on opaque black
// The 3x ink of the glyph being drawn, one byte a sub-pixel (white ink on
// black needs no more than one channel).
std::vector<uint8_t> glyphCanvas;

uint8_t* RowFromTop(Sprite& surface, int y) {
  return surface.dib.bits + static_cast<size_t>(surface.dib.height - 1 - y) * DibStride(24, surface.dib.width);
}

bool ScreenSized(const Sprite& surface) {
  return surface.HasImage() && surface.dib.width >= screenWidth && surface.dib.height >= screenHeight;
}

// A font size at three times `size` (halved when `half`), in 32 bits: any
// size a script gives, however large, asks for the largest font there is.
int32_t ThreeTimes(int32_t size, bool half) {
  const int64_t v = int64_t{size} * 3 / (half ? 2 : 1);
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

GlyphFont* ThreeTimesFont(int32_t width, int32_t height, int32_t weight, bool vertical) {
  const char* face = textWindow.fontFace;
  if (vertical) return CreateGlyphFont(ThreeTimes(width, false), ThreeTimes(height, true), weight, true, face);
  return CreateGlyphFont(ThreeTimes(height, false), ThreeTimes(width, true), weight, false, face);
}

// A row of coverage into the alpha map. Rows are a glyph's width, a few
// dozen bytes: copies of 16 bytes (the last one overlapping) cost less than
// a call to memcpy a row.
void CopyAlphaRow(uint8_t* to, const uint8_t* from, size_t n) {
  if (n < 16) return static_cast<void>(std::memcpy(to, from, n));
  for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
  std::memcpy(to + n - 16, from + n - 16, 16);
}

// The glyph's coverage blended at (x, y): distance shadow first, then the
// text pass with its 1-pixel shadow. Pixels off the screen are dropped.
void BlendCoverage(const GlyphMetrics& m, const uint8_t* coverage, int x, int y, int32_t rgb) {
  TextWindow& tw = textWindow;
  if (!ScreenSized(displaySurface) || !ScreenSized(tw.textLayerSurface) || !AlphaMapCoversScreen()) return;
  const bool distance = tw.shadeDistanceOn && m.shadow;
  if (distance) {
    for (int j = 0; j < m.height; ++j) {
      const int sy = y + j + tw.shadeDistanceY;
      if (sy < 0 || sy >= screenHeight) continue;
      uint8_t* row = RowFromTop(displaySurface, sy);
      for (int i = 0; i < m.width; ++i) {
        const int sx = x + i + tw.shadeDistanceX;
        if (sx >= 0 && sx < screenWidth) DarkenGlyphPixel(row + sx * 3, coverage[j * m.width + i]);
      }
    }
  }
  const bool nearShadow = m.shadow && !distance;
  const int first = std::max(0, -x), last = std::min(m.width, screenWidth - x);
  const int top = std::max(0, -y), bottom = std::min(m.height, screenHeight - y);
  if (first >= last || top >= bottom) return;
  const int n = last - first, px = x + first;
  // The alpha map is bottom-up as well, one byte a pixel.
  uint8_t* alpha = tw.textAlphaMap + static_cast<size_t>(screenHeight - 1 - (y + top)) * screenWidth + px;
  for (int j = top; j < bottom; ++j, alpha -= screenWidth)
    CopyAlphaRow(alpha, coverage + static_cast<size_t>(j) * m.width + first, static_cast<size_t>(n));
  // Both surfaces are bottom-up: the next row down is one stride back.
  const ptrdiff_t displayStride = static_cast<ptrdiff_t>(DibStride(24, displaySurface.dib.width));
  const ptrdiff_t layerStride = static_cast<ptrdiff_t>(DibStride(24, tw.textLayerSurface.dib.width));
  // The 1-pixel shadow: each pixel is first darkened by the coverage of its
  // left neighbour, then blends its own ink, as a left-to-right pass would;
  // the pixel right of the row's end, which exists only inside the screen,
  // is darkened too.
  const GlyphRows rows{RowFromTop(displaySurface, y + top) + px * 3,
                       -displayStride,
                       RowFromTop(tw.textLayerSurface, y + top) + px * 3,
                       -layerStride,
                       coverage + static_cast<size_t>(top) * m.width + first,
                       m.width,
                       static_cast<size_t>(n),
                       static_cast<size_t>(bottom - top),
                       nearShadow && x + last < screenWidth};
  BlendGlyphRows(rows, static_cast<uint32_t>(rgb), nearShadow);
}

}  // namespace

void RenderGlyphCoverage(const TextDc& dc, const char* pair, int width, int height, int originX, bool bold,
                         uint8_t* coverage) {
  ByteCanvas canvas{nullptr, width * 3, height * 3};
  glyphCanvas.assign(static_cast<size_t>(canvas.width) * canvas.height, 0);
  canvas.bits = glyphCanvas.data();
  TextOutBytes(canvas, dc, originX, 0, pair, 2);
  // Opaque mode: the second draw's box wipes the first from one pixel on.
  if (bold) TextOutBytes(canvas, dc, originX + 1, 0, pair, 2);
  for (int j = 0; j < height; ++j) {
    const uint8_t* r0 = canvas.bits + static_cast<size_t>(3 * j) * canvas.width;
    const uint8_t* r1 = r0 + canvas.width;
    const uint8_t* r2 = r1 + canvas.width;
    uint8_t* out = coverage + static_cast<size_t>(j) * width;
    for (int i = 0, k = 0; i < width; ++i, k += 3) {
      const unsigned sum = r0[k] + 2u * r0[k + 1] + r0[k + 2] + 2u * r1[k] + 4u * r1[k + 1] + 2u * r1[k + 2] + r2[k] +
                           2u * r2[k + 1] + r2[k + 2];
      out[i] = static_cast<uint8_t>(sum >> 4);
    }
  }
}

void CreateTextGlyphFont() {
  TextWindow& tw = textWindow;
  glyphDc.font = ThreeTimesFont(tw.fontWidth, tw.fontHeight, tw.textBold ? kBoldWeight : 0, VerticalWriting());
  glyphDc.textColor = 0xFFFFFF;
  glyphDc.backgroundMode = BackgroundMode::kOpaque;
  glyphDc.backgroundColor = 0;
}

void FilterGlyphCoverage(const Sprite& glyph, int width, int height, uint8_t* coverage) {
  const Dib& dib = glyph.dib;
  const size_t stride = DibStride(24, dib.width);
  for (int j = 0; j < height; ++j) {
    const uint8_t* r0 = dib.bits + (dib.height - 1 - 3 * j) * stride;
    const uint8_t* r1 = r0 - stride;
    const uint8_t* r2 = r1 - stride;
    uint8_t* out = coverage + static_cast<size_t>(j) * width;
    for (int i = 0; i < width; ++i) {
      const int k = 9 * i;  // three pixels of three bytes
      const unsigned sum = r0[k] + 2u * r0[k + 3] + r0[k + 6] + 2u * r1[k] + 4u * r1[k + 3] + 2u * r1[k + 6] + r2[k] +
                           2u * r2[k + 3] + r2[k + 6];
      out[i] = static_cast<uint8_t>(sum >> 4);
    }
  }
}

void DrawGlyphWith(const GlyphMetrics& m, const char* pair, int x, int y, int32_t rgb, bool present) {
  TextWindow& tw = textWindow;
  // A glyph larger than the screen never fits anywhere it could be seen.
  if (m.width <= 0 || m.height <= 0 || m.width > screenWidth || m.height > screenHeight || glyphDc.font == nullptr)
    return;
  const uint64_t key = static_cast<uint64_t>(static_cast<uint8_t>(pair[0])) << 8 | static_cast<uint8_t>(pair[1]) |
                       static_cast<uint64_t>(m.bold != 0) << 16 | static_cast<uint64_t>(m.width) << 17 |
                       static_cast<uint64_t>(m.height) << 40;
  auto& cache = glyphDc.font->coverage;
  auto cached = cache.find(key);
  if (cached == cache.end()) {
    std::vector<uint8_t> coverage(static_cast<size_t>(m.width) * m.height);
    RenderGlyphCoverage(glyphDc, pair, m.width, m.height, glyphDc.font->vertical ? m.width * 3 : 0, m.bold != 0,
                        coverage.data());
    cached = cache.emplace(key, std::move(coverage)).first;
  }
  BlendCoverage(m, cached->second.data(), x, y, rgb);
  if (!present) return;
  int width = m.width, height = m.height;
  if (tw.shadeDistanceOn && m.shadow) width += tw.shadeDistanceX, height += tw.shadeDistanceY;
  PresentRect(x, y, width, height);
}

void DrawGlyph(const char* pair, int x, int y, int32_t rgb, bool present) {
  const TextWindow& tw = textWindow;
  DrawGlyphWith({tw.fontWidth, tw.fontHeight, tw.textBold, tw.textShadow}, pair, x, y, rgb, present);
}

namespace {

struct StringMode {
  GlyphMetrics metrics;
  int32_t pitchX;
  int32_t pitchY;
  bool menu;
  InclusiveRect clip;
};

StringMode CurrentStringMode() {
  TextWindow& tw = textWindow;
  StringMode mode{};
  mode.menu = tw.systemMenuActive != 0;
  if (mode.menu) {
    mode.metrics = {tw.menuFontWidth, tw.menuFontHeight, tw.menuBold, tw.menuShadow};
    mode.pitchX = tw.menuPitchX;
    mode.pitchY = tw.menuPitchY;
    mode.clip = {0, 0, screenWidth - 1, screenHeight - 1};
  } else {
    mode.metrics = {tw.fontWidth, tw.fontHeight, tw.textBold, tw.textShadow};
    mode.pitchX = tw.textPitchX;
    mode.pitchY = tw.textPitchY;
    mode.clip = {tw.textWindowLeft, tw.textWindowTop, tw.textWindowRightBottom[0], tw.textWindowRightBottom[1]};
  }
  mode.clip.left = std::max(mode.clip.left, 0);
  mode.clip.top = std::max(mode.clip.top, 0);
  mode.clip.right = std::min(mode.clip.right, screenWidth - 1);
  mode.clip.bottom = std::min(mode.clip.bottom, screenHeight - 1);
  return mode;
}

// The first string of a menu screen darkens everything under it once.
void TintForMenu() {
  TextWindow& tw = textWindow;
  if (tw.menuDrawMode != 0) return;
  tw.menuDrawMode = 1;
  tw.textWindowVisible = 0;
  ComposeWholeScreen();
  tw.textWindowVisible = 1;
  TintMenuBackground(0, 0, screenWidth - 1, screenHeight - 1, newSurface);
  PlayEffect(1, 0, nullptr, nullptr);
}

bool CellOutside(const InclusiveRect& cell, const InclusiveRect& clip) {
  return cell.right < clip.left || cell.left > clip.right || cell.bottom < clip.top || cell.top > clip.bottom;
}

// Glued characters after the current one, from the look-ahead (pairs).
int GlueCount(const char* lookAhead, int characters) {
  const TextWindow& tw = textWindow;
  int g = 0;
  while (g + 1 < characters && tw.kinsokuOff != 1) {
    // A match is noted for this pass only: kept from one pass to the next
    // it would never let the loop end.
    const int first = g;
    bool matched = false;
    if (InCharSet(tw.kinsokuEndChars, lookAhead + 2 * first)) {
      ++g;
      matched = true;
    }
    if (InCharSet(tw.kinsokuStartChars, lookAhead + 2 * (first + 1))) {
      ++g;
      continue;
    }
    if (!matched) break;
  }
  return g;
}

// `exactPixels`: (x, y) is the pixel position itself, also at 0 or below,
// and cells reaching past the screen's top or left edge are left out.
int DrawString(const char* source, int* x, int* y, int32_t rgb, bool exactPixels) {
  TextWindow& tw = textWindow;
  StringMode mode = CurrentStringMode();
  if (mode.clip.right < mode.clip.left || mode.clip.bottom < mode.clip.top) return 0;
  if (mode.menu) TintForMenu();
  char text[kDrawTextStringBytes + 1];
  platform::CopySjisBounded(text, sizeof text, source);

  const bool pixelMode = exactPixels || *x < 0;
  int px = exactPixels ? *x : *x < 0 ? -*x : tw.textLeft + *x * mode.pitchX;
  int py = exactPixels ? *y : *y < 0 ? -*y : tw.textTop + *y * mode.pitchY;
  const bool vertical = VerticalWriting();
  const int type = tw.glyphType;
  const GlyphMetrics& m = mode.metrics;
  TextDc plainDc;
  if (type == 1 || type == 2) {
    plainDc.font = vertical ? CreateGlyphFont(m.height, m.width / 2, m.bold ? kBoldWeight : 0, true, tw.fontFace)
                            : CreateGlyphFont(m.height, m.width / 2, m.bold ? kBoldWeight : 0, false, tw.fontFace);
    plainDc.backgroundMode = BackgroundMode::kTransparent;
  } else {
    const int32_t weight = m.bold ? kBoldWeight : 0;
    glyphDc.font = CreateGlyphFont(ThreeTimes(m.height, false), ThreeTimes(m.width, true), weight, vertical, tw.fontFace);
  }

  int count = 0;
  for (size_t i = 0;; ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\0') {
      if (!pixelMode && *x != 0) *x = 0, *y += 1;
      break;
    }
    if (b == '\t' || b == ' ') continue;
    if (text[i + 1] == '\0') break;
    const char* pair = text + i;
    ++i;
    const InclusiveRect cell{px, py, px + mode.pitchX, py + mode.pitchY};
    if (!CellOutside(cell, mode.clip) && !(exactPixels && (cell.left < 0 || cell.top < 0))) {
      if (!mode.menu) ComposeScreenRect(&cell);
      BitBlt(&displaySurface.dib, px, py, mode.pitchX + 1, mode.pitchY + 1, &newSurface.dib, px, py);
      if (type == 1) {
        plainDc.textColor = static_cast<uint32_t>(rgb);
        TextOutA(displaySurface, plainDc, vertical ? px + mode.pitchX : px, py, pair, 2);
        PresentRect(px, py, mode.pitchX, mode.pitchY);
      } else if (type == 2) {
        const int ox = vertical ? px + mode.pitchX : px;
        plainDc.textColor = 0;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {2, 1}, {1, 2}})
          TextOutA(displaySurface, plainDc, ox + dx, py + dy, pair, 2);
        plainDc.textColor = static_cast<uint32_t>(rgb);
        TextOutA(displaySurface, plainDc, ox + 1, py + 1, pair, 2);
        PresentRect(px, py, mode.pitchX + 2, mode.pitchY + 2);
      } else {
        DrawGlyphWith(m, pair, px, py, rgb, true);
      }
    }
    if (pixelMode) {
      if (vertical) py += mode.pitchY; else px += mode.pitchX;
      continue;
    }
    *x += 1;
    if (count < tw.textColumns) ++count;
    char lookAhead[2 * kGlueLookAhead];
    int characters = 0;
    for (size_t k = i + 1, steps = 0; text[k] != '\0' && steps < kGlueLookAhead; ++steps) {
      if (platform::IsSjisLeadByte(static_cast<unsigned char>(text[k])) && text[k + 1] != '\0') {
        lookAhead[2 * characters] = text[k];
        lookAhead[2 * characters + 1] = text[k + 1];
        ++characters;
        k += 2;
      } else {
        k += 1;
      }
    }
    if (vertical) py += mode.pitchY; else px += mode.pitchX;
    const int g = GlueCount(lookAhead, characters);
    if (!mode.menu && *x + g >= tw.textColumns) {
      px = tw.textLeft;
      *x = 0;
      py += mode.pitchY;
      *y += 1;
    }
  }
  // The glyph font of the text engine is chosen again at its next character.
  CreateTextGlyphFont();
  return count;
}

}  // namespace

int DrawTextString(const char* source, int* x, int* y, int32_t rgb) { return DrawString(source, x, y, rgb, false); }

void DrawTextStringAt(const char* text, int px, int py, int32_t rgb) { DrawString(text, &px, &py, rgb, true); }

int KinsokuGlueCount(const char* lookAhead, int characters) { return GlueCount(lookAhead, characters); }

// Glued characters after text[from]: the look-ahead is the double-byte
// characters that follow, readings left out.
int KinsokuGlueAfter(const char* text, size_t from) {
  char pairs[2 * kGlueLookAhead];
  int count = 0;
  bool inReading = false;
  for (size_t k = from; text[k] != '\0' && count < kGlueLookAhead;) {
    const char c = text[k];
    if (!textWindow.englishMode && c == '/') inReading = true;
    if (!textWindow.englishMode && c == ')') inReading = false;
    if (platform::IsSjisLeadByte(static_cast<unsigned char>(c)) && text[k + 1] != '\0') {
      if (!inReading) {
        pairs[2 * count] = c;
        pairs[2 * count + 1] = text[k + 1];
        ++count;
      }
      k += 2;
    } else {
      k += 1;
    }
  }
  return KinsokuGlueCount(pairs, count);
}

int KinsokuGlueWithRuby(const char* text, size_t from, int rubyState) {
  const TextWindow& tw = textWindow;
  char pairs[2 * kGlueLookAhead];
  int count = 0;
  for (size_t k = from, steps = 0; text[k] != '\0' && steps < kGlueLookAhead; ++steps) {
    const char c = text[k];
    if (!tw.englishMode) {
      if (c == '(' && rubyState == 0) rubyState = 1;
      else if (c == '/' && rubyState == 1) rubyState = 2;
      else if (c == ')' && rubyState != 0) rubyState = 0;
    }
    if (!platform::IsSjisLeadByte(static_cast<unsigned char>(c)) || text[k + 1] == '\0') {
      k += 1;
      continue;
    }
    if (rubyState == 1) {
      // A base stands for a character that never begins a line's break.
      pairs[2 * count] = tw.kinsokuEndChars[0];
      pairs[2 * count + 1] = tw.kinsokuEndChars[0] ? tw.kinsokuEndChars[1] : '\0';
      ++count;
    } else if (rubyState == 0) {
      pairs[2 * count] = c;
      pairs[2 * count + 1] = text[k + 1];
      ++count;
    }
    k += 2;
  }
  return GlueCount(pairs, count);
}
