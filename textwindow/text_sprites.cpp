// Text sprites: the glyphs of a `:s` spec drawn in one row into a work image
// per colour and one for the mask, then laid out as colour-and-mask cells.
// The colour part holds the colour already multiplied by the coverage over
// black, which the blitter adds to the background under the mask.
#include "core/report_error.h"
#include "textwindow/text_sprites.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/bit_blt.h"
#include "graphics/image_spec.h"
#include "graphics/loader_seams.h"
#include "graphics/multiply_table.h"
#include "interpreter/error_text.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/text_out.h"
#include "textwindow/text_window.h"

SpriteFont spriteFont;
OmbrFontProc fontPluginEntry = nullptr;

namespace {

constexpr int kBoldWeight = 700;
constexpr int kOutlinedGlyph = 2;
constexpr int kPluginGlyph = 3;

int32_t ClampCell(int64_t size) { return static_cast<int32_t>(std::clamp<int64_t>(size, 1, kMaxTextSpriteCell)); }

// Width of a row: every byte takes half a pitch; a glyph wider than the pitch
// sticks out of the last one.
int64_t RowWidth(const char* text, int64_t pitch, int64_t width) {
  int64_t w = static_cast<int64_t>(std::strlen(text)) * pitch / 2;
  if (pitch < width) w += width - pitch;
  return w;
}

void Darken(uint8_t* p, int a) {
  if (p == nullptr) return;
  for (int k = 0; k < 3; ++k) p[k] = MultiplyByTable(p[k], 255 - a);
}

// Anti-aliased: the character white on black at three times its size, the
// 3 x 3 filter, then each byte blends towards the colour by the coverage.
void DrawFilteredGlyph(const CellPixels& canvas, GlyphFont* font, const char* pair, int x, int32_t colour, int32_t w,
                       int32_t h, int32_t bold, int32_t shadow) {
  const TextWindow& tw = textWindow;
  static std::vector<uint8_t> coverage;
  coverage.resize(static_cast<size_t>(w) * h);
  const TextDc dc{font, 0xFFFFFF, BackgroundMode::kOpaque, 0};
  RenderGlyphCoverage(dc, pair, w, h, 0, bold != 0, coverage.data());
  const uint8_t rgb[3] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                          static_cast<uint8_t>(colour >> 16)};
  const bool distance = tw.shadeDistanceOn && shadow;
  const bool beside = !tw.shadeDistanceOn && shadow;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const int a = coverage[static_cast<size_t>(r) * w + c];
      if (distance) Darken(canvas.At(x + c + tw.shadeDistanceX, r + tw.shadeDistanceY), a);
      if (uint8_t* p = canvas.At(x + c, r)) {
        for (int b = 0; b < 3; ++b)
          p[b] = static_cast<uint8_t>(std::min(255, MultiplyByTable(p[b], 255 - a) + MultiplyByTable(rgb[b], a)));
      }
      if (beside) Darken(canvas.At(x + c + 1, r), a);
    }
  }
}

// Font plug-in: the plug-in fills a 4-byte pixel per glyph pixel (coverage,
// red, green, blue). The colour draw takes its colour bytes, the mask draw
// its coverage as 255 - coverage.
void DrawPluginGlyph(const CellPixels& canvas, std::vector<uint8_t>& pixels, const char* pair, int x, int32_t colour,
                     bool mask, int32_t w, int32_t h, const char* face) {
  const char character[3] = {pair[0], pair[1], '\0'};
  std::fill(pixels.begin(), pixels.end(), 0);
  fontPluginEntry(character, pixels.data(), w, h, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, face);
  for (int r = 0; r < h; ++r) {
    const uint8_t* q = pixels.data() + static_cast<size_t>(r) * w * OMBREL_FONT_PIXEL_BYTES;
    for (int c = 0; c < w; ++c, q += OMBREL_FONT_PIXEL_BYTES) {
      uint8_t* p = canvas.At(x + c, r);
      if (p == nullptr) continue;
      if (mask) p[0] = p[1] = p[2] = static_cast<uint8_t>(255 - q[0]);
      else p[0] = q[3], p[1] = q[2], p[2] = q[1];
    }
  }
}

}  // namespace

void RenderTextSpriteGlyphs(Sprite& sprite, const char* text, int32_t colour, int32_t fontWidth, int32_t fontHeight,
                            int32_t pitchX, int32_t pitchY, int32_t bold, int32_t shadow, const char* face,
                            int glyphType) {
  PrintDebugOutput("%s", text);
  if (!sprite.HasImage()) return;
  const CellPixels canvas{sprite, sprite.GetCellWidth(), sprite.dib.height};
  // Without a bound font plug-in its glyphs are drawn anti-aliased.
  if ((glyphType == kPluginGlyph && fontPluginEntry == nullptr) || glyphType < 0 || glyphType > kPluginGlyph)
    glyphType = 0;
  const bool mask = colour == -1;
  if (mask) sprite.FillSurfaceRect(0, 0, canvas.width, canvas.height, 0xFFFFFF);
  const int32_t ink = mask ? 0 : colour & 0xFFFFFF;
  // Glyphs larger than any cell could show are never drawn.
  if (fontWidth <= 0 || fontHeight <= 0 || fontWidth > kMaxTextSpriteCell || fontHeight > kMaxTextSpriteCell) return;
  std::vector<uint8_t> pluginPixels;
  if (glyphType == kPluginGlyph)
    pluginPixels.resize(static_cast<size_t>(fontWidth) * fontHeight * OMBREL_FONT_PIXEL_BYTES);
  const int32_t weight = bold ? kBoldWeight : 0;
  GlyphFont* font = glyphType == 0 ? CreateGlyphFont(fontHeight * 3, fontWidth * 3 / 2, weight, false, face)
                                   : CreateGlyphFont(fontHeight, fontWidth / 2, weight, false, face);
  TextDc dc{font, static_cast<uint32_t>(ink), BackgroundMode::kTransparent, 0};
  int64_t x = 0;
  for (const char* p = text; *p != '\0';) {
    if (*p == ' ' || *p == '\t') {
      ++p;
      continue;
    }
    if (p[1] == '\0') break;
    const char pair[2] = {p[0], p[1]};
    p += 2;
    if (x > canvas.width - 1 || x + pitchX < 0 || pitchY < 0) break;
    const int gx = static_cast<int>(x);
    if (glyphType == kPluginGlyph) {
      DrawPluginGlyph(canvas, pluginPixels, pair, gx, ink, mask, fontWidth, fontHeight, face);
    } else if (glyphType == 0) {
      DrawFilteredGlyph(canvas, font, pair, gx, ink, fontWidth, fontHeight, bold, shadow);
    } else if (glyphType == 1) {
      TextOutA(sprite, dc, gx, 0, pair, 2);
    } else {
      dc.textColor = 0;
      const int outline[4][2] = {{1, 0}, {0, 1}, {2, 1}, {1, 2}};
      for (const auto& o : outline) TextOutA(sprite, dc, gx + o[0], o[1], pair, 2);
      dc.textColor = static_cast<uint32_t>(ink);
      TextOutA(sprite, dc, gx + 1, 1, pair, 2);
    }
    x += pitchX;
  }
}

void RenderTextSpriteWithFont(Sprite& sprite, const char* text, int32_t colour, int glyphType, int useSpriteFont) {
  const TextWindow& tw = textWindow;
  const SpriteFont& sf = spriteFont;
  if (useSpriteFont == 1 && sf.width != -1) {
    RenderTextSpriteGlyphs(sprite, text, colour, sf.width, sf.height, sf.pitchX, sf.pitchY, sf.bold, sf.shadow, sf.face,
                           glyphType);
  } else {
    RenderTextSpriteGlyphs(sprite, text, colour, tw.fontWidth, tw.fontHeight, tw.textPitchX, tw.textPitchY,
                           tw.textBold, tw.textShadow, tw.fontFace, glyphType);
  }
}

namespace {

// The cell layout: cell i's colour part at 2 cw i, its mask part beside it.
// `draw` renders one work image of cw x ch with a colour (or -1 for the mask).
template <typename Draw>
void BuildCells(Sprite* sprite, const int32_t* colours, int64_t cellWidth, int64_t cellHeight, int glyphType,
                Draw draw) {
  if (glyphType == kOutlinedGlyph) cellWidth += 2, cellHeight += 2;
  const int cw = ClampCell(cellWidth), ch = ClampCell(cellHeight);
  int count = 0;
  while (count < kMaxTextSpriteColours && colours[count] != -1) ++count;
  const int cells = std::max(count, 1);
  const int32_t keep[] = {sprite->transMode, sprite->cellCount, sprite->cell, sprite->cellMs, sprite->animMode};
  sprite->CreateSurface(2 * cw * cells, ch, 24);
  sprite->isTextSprite = 1;
  sprite->transMode = keep[0], sprite->cellCount = keep[1], sprite->cell = keep[2];
  sprite->cellMs = keep[3], sprite->animMode = keep[4];
  if (!sprite->HasImage()) return;
  Sprite mask, work;
  mask.CreateSurface(cw, ch, 24);
  work.CreateSurface(cw, ch, 24);
  draw(mask, -1);
  for (int i = 0; i < count; ++i) {
    work.FillSurfaceRect(0, 0, cw, ch, 0);
    draw(work, colours[i] & 0xFFFFFF);
    sprite->BltToSurface(2 * cw * i, 0, cw, ch, work.dc, 0, 0, SRCCOPY);
    sprite->BltToSurface(2 * cw * i + cw, 0, cw, ch, mask.dc, 0, 0, SRCCOPY);
  }
}

}  // namespace

void BuildTextSpriteDefault(Sprite* sprite, const int32_t* colours, const char* text, int glyphType,
                            int useSpriteFont) {
  const TextWindow& tw = textWindow;
  const SpriteFont& sf = spriteFont;
  int64_t cw, ch;
  if (useSpriteFont == 1 && sf.width != -1) {
    cw = RowWidth(text, sf.pitchX, sf.width);
    ch = sf.height;
    if (tw.shadeDistanceOn && sf.shadow) cw += tw.shadeDistanceX, ch += tw.shadeDistanceY;
    if (!tw.shadeDistanceOn && sf.shadow) cw += 1;
  } else {
    cw = RowWidth(text, tw.textPitchX, tw.fontWidth);
    ch = tw.fontHeight;
    if (tw.shadeDistanceOn && tw.textShadow) cw += std::max(tw.shadeDistanceX, 0), ch += std::max(tw.shadeDistanceY, 0);
    if (!tw.shadeDistanceOn && tw.textShadow) cw += 1;
  }
  BuildCells(sprite, colours, cw, ch, glyphType, [&](Sprite& image, int32_t colour) {
    RenderTextSpriteWithFont(image, text, colour, glyphType, useSpriteFont);
  });
}

void BuildTextSpriteSized(Sprite* sprite, const int32_t* colours, const char* text, int width, int height, int pitch,
                          int glyphType) {
  const TextWindow& tw = textWindow;
  const SpriteFont& sf = spriteFont;
  int64_t cw = RowWidth(text, pitch, width), ch = height;
  if (tw.shadeDistanceOn && tw.textShadow) cw += tw.shadeDistanceX, ch += tw.shadeDistanceY;
  if (!tw.shadeDistanceOn && tw.textShadow) cw += 1;
  const bool ownFont = sf.width != -1;
  const char* face = ownFont ? sf.face : tw.fontFace;
  const int32_t bold = ownFont ? sf.bold : tw.textBold, shadow = ownFont ? sf.shadow : tw.textShadow;
  BuildCells(sprite, colours, cw, ch, glyphType, [&](Sprite& image, int32_t colour) {
    RenderTextSpriteGlyphs(image, text, colour, width, height, pitch, height, bold, shadow, face, glyphType);
  });
}
