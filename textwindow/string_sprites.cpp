// String sprites: a block of text laid out like the message window (lines,
// line feeds, ruby, kinsoku breaks, vertical writing) in one colour-and-mask cell
// per colour. The blitter mixes the colour part with the background by the
// mask, so the colour part is the colour itself, darkened only at the edges.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_captions.h"
#include "graphics/bit_blt.h"
#include "graphics/dirty_rect.h"
#include "graphics/layer_state.h"
#include "graphics/multiply_table.h"
#include "graphics/shared_surfaces.h"
#include "graphics/texts.h"
#include "interpreter/command_table.h"
#include "interpreter/error_text.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variables.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/ruby_text.h"
#include "textwindow/text_out.h"
#include "textwindow/text_sprites.h"
#include "textwindow/text_window.h"
#include "textwindow/window_operations.h"

namespace {

// The cap on colour operands, and so on cells.
constexpr int kMaxStringSpriteColours = 20;
constexpr int kBoldWeight = 700;
// The name every string sprite gets in spriteNames[n].
constexpr const char* kStringSpriteName = "bklg";

// One two-byte unit at (x, y) of the cell, filtered from three times its size.
void DrawUnit(const CellPixels& cell, const TextDc& dc, const char* pair, int x, int y, int32_t colour, bool mask) {
  const TextWindow& tw = textWindow;
  const int w = tw.fontWidth, h = tw.fontHeight;
  // A single buffer is shared by every call and resized to the current font's w*h.
  static std::vector<uint8_t> coverage;
  coverage.resize(static_cast<size_t>(w) * h);
  RenderGlyphCoverage(dc, pair, w, h, VerticalWriting() ? w * 3 : 0, tw.textBold != 0, coverage.data());
  // The shadow offset is the shade distance when that is on. A plain shadow uses (1, 0). Without
  // textShadow the offset goes unused.
  int dx = tw.shadeDistanceX, dy = tw.shadeDistanceY;
  if (!tw.shadeDistanceOn && tw.textShadow) dx = 1, dy = 0;
  const uint8_t rgb[3] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                          static_cast<uint8_t>(colour >> 16)};
  // The colour pass blacks the shadow pixels first, so the glyph drawn next can land on them.
  if (!mask && tw.textShadow) {
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        if (coverage[r * w + c] >= 1)
          if (uint8_t* p = cell.At(x + c + dx, y + r + dy)) p[0] = p[1] = p[2] = 0;
  }
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const int a = coverage[r * w + c];
      // The mask starts white, and each covered pixel (and its shadow pixel) drops to 255-a. For
      // example, a=200 gives 55. Taking the minimum keeps the most opaque of overlapping glyphs.
      if (mask) {
        for (uint8_t* p : {cell.At(x + c, y + r), tw.textShadow ? cell.At(x + c + dx, y + r + dy) : nullptr})
          if (p) p[0] = std::min<int>(p[0], 255 - a), p[1] = std::min<int>(p[1], 255 - a), p[2] = std::min<int>(p[2], 255 - a);
      } else if (uint8_t* p = cell.At(x + c, y + r)) {
        // Only pixels with a zero channel are rewritten. With a shadow, those are the blacked
        // pixels, which become colour*a. For example, channel 200 at a=128 gives about 100. Partly
        // covered edges over the shadow therefore darken, while fully filled pixels keep the
        // colour.
        if (a > 0 && (p[0] == 0 || p[1] == 0 || p[2] == 0))
          for (int b = 0; b < 3; ++b) p[b] = MultiplyByTable(rgb[b], a);
      }
    }
  }
}

}  // namespace

namespace {

// Longer readings are cut to this many bytes.
constexpr int kReadingBytes = 99;

// The walk of one cell: the pen, the ruby group being read and the line
// geometry.
struct CellWalk {
  const char* text;
  int64_t x = 0, y = 0;
  int64_t linePitch = 0;  // horizontal: a line's height with its ruby room
  int64_t lastColumnX = 0;  // vertical: the pen's x in the leftmost column
  // This is set by an automatic break, so a line feed right after one is swallowed instead of
  // giving an empty line.
  bool afterBreak = false;
  // Set when BeginRuby's wrap finds no room; the walk stops at the next check.
  bool ended = false;
  // Ruby: 0 none, 1 in the base, 2 in the reading.
  int rubyState = 0;
  // The position at the '/' minus this gives the byte count for rubyBaseWidth.
  const char* rubyOpen = nullptr;
  const char* readingStart = nullptr;
  // baseX and baseY are the group's start before centring, where the reading is drawn. extra is
  // the room a longer reading adds.
  int64_t baseX = 0, baseY = 0, extra = 0;
};

// An automatic break to the next line (vertical: the next column to the
// left); false when that line is beyond the cell.
bool BreakLine(CellWalk& w) {
  const TextWindow& tw = textWindow;
  w.afterBreak = true;
  if (VerticalWriting()) {
    w.y = 0, w.x -= tw.textPitchX;
    return w.x >= w.lastColumnX;
  }
  w.x = 0, w.y += w.linePitch;
  return w.y < tw.textRows * w.linePitch;
}

// '(' : the base goes where the group fits, centred under a longer reading.
void BeginRuby(CellWalk& w, const char* open, int rubyW, int rubyH) {
  const TextWindow& tw = textWindow;
  const char* slash = std::strchr(open + 1, '/');
  const char* close = slash ? std::strchr(slash + 1, ')') : nullptr;
  const int64_t b = ((slash ? slash : open + std::strlen(open)) - open - 1) / 2;
  const int64_t r = slash ? ((close ? close : slash + std::strlen(slash)) - slash - 1) / 2 : 0;
  w.extra = 0;
  if (VerticalWriting()) {
    const int64_t baseLength = b * tw.fontHeight, readingLength = r * rubyH;
    if (readingLength > baseLength) w.extra = readingLength - baseLength;
    w.baseX = w.x, w.baseY = w.y;
    // Half the extra is added before the base and half after it in EndRuby. For example, extra 12
    // gives 6 and 6.
    w.y += w.extra / 2;
  } else {
    const int64_t pitchX = tw.textPitchX, lineEnd = pitchX * tw.textColumns;
    const int64_t baseLength = b * pitchX, readingLength = r * rubyW;
    if (readingLength > baseLength) {
      if (w.x + pitchX + readingLength >= lineEnd && !BreakLine(w)) w.ended = true;
      w.extra = readingLength - b * tw.fontWidth;
    } else if (w.x + pitchX * (b + 1) >= lineEnd && !BreakLine(w)) {
      w.ended = true;
    }
    // The base's start is taken after any wrap, so the reading goes on the new line.
    w.baseX = w.x, w.baseY = w.y;
    w.x += w.extra / 2;
  }
  w.rubyState = 1;
  w.rubyOpen = open;
}

// ')' (or the end of the text inside a reading): the reading over its base.
void EndRuby(CellWalk& w, const char* readingEnd, Sprite& target, int cellWidth, int32_t rgb) {
  // A ')' seen in the base state, with no '/', leaves this empty. DrawRubyTextToCell then draws
  // nothing, because the reading is under two bytes.
  char reading[kReadingBytes + 1] = {};
  if (w.rubyState == 2) {
    const size_t length = std::min<size_t>(static_cast<size_t>(readingEnd - w.readingStart), kReadingBytes);
    std::memcpy(reading, w.readingStart, length);
  }
  w.rubyState = 0;
  if (VerticalWriting()) w.y += w.extra / 2; else w.x += w.extra / 2;
  // Far outside the cell stays far outside, within what the draw can add to.
  constexpr int64_t kFar = int64_t{1} << 30;
  // The clamp keeps the cast to int defined for pens far outside the cell.
  DrawRubyTextToCell(target, cellWidth, static_cast<int>(std::clamp(w.baseX, -kFar, kFar)),
                     static_cast<int>(std::clamp(w.baseY, -kFar, kFar)), reading, rgb);
  w.extra = 0;
}

}  // namespace

// The whole cell is first filled: white for the mask, the colour for the colour pass. Any glyph
// pixel not drawn keeps that fill.
void RenderStringSpriteCell(Sprite& target, const char* text, int32_t colour, int maskFlag) {
  TextWindow& tw = textWindow;
  const bool mask = maskFlag != 0;
  const CellPixels cell{target, target.GetCellWidth(), target.dib.height};
  target.FillSurfaceRect(0, 0, cell.width, cell.height, mask ? 0xFFFFFF : static_cast<uint32_t>(colour & 0xFFFFFF));
  // With a font size outside 1..kMaxTextSpriteCell, the cell stays a plain fill.
  if (tw.fontWidth <= 0 || tw.fontHeight <= 0 || tw.fontWidth > kMaxTextSpriteCell ||
      tw.fontHeight > kMaxTextSpriteCell)
    return;
  const bool vertical = VerticalWriting();
  const int32_t weight = tw.textBold ? kBoldWeight : 0;
  TextDc dc;
  // A vertical font gets its height and width arguments from the font's width and height in
  // swapped roles.
  dc.font = vertical ? CreateGlyphFont(tw.fontWidth * 3, tw.fontHeight * 3 / 2, weight, true, tw.fontFace)
                     : CreateGlyphFont(tw.fontHeight * 3, tw.fontWidth * 3 / 2, weight, false, tw.fontFace);
  int rubyW, rubyH;
  RubyGlyphSize(&rubyW, &rubyH);
  // Room for ruby is reserved when the text has a '(' or rubyOn[0] is set.
  const bool ruby = std::strchr(text, '(') != nullptr || tw.rubyOn[0];
  // In English mode, '(', '/' and ')' are drawn as text.
  const bool groups = !tw.englishMode;
  // The reading is drawn in black into the mask, so it makes the mask opaque.
  const int32_t rubyColour = mask ? 0 : colour & 0xFFFFFF;
  const int64_t pitchX = tw.textPitchX, pitchY = tw.textPitchY;
  CellWalk w{text};
  // When rubyOn[1] is set, every line also carries the ruby height.
  w.linePitch = pitchY + (ruby && tw.rubyOn[1] ? rubyH : 0);
  if (vertical) {
    // Vertical writing starts at the rightmost column. Example: 10 columns at pitch 26 without
    // ruby gives x 234 and lastColumnX 0.
    w.x = (tw.textColumns - 1) * pitchX;
    if (ruby) w.x += tw.fontWidth - pitchX;
    w.lastColumnX = w.x - (tw.textColumns - 1) * pitchX;
  } else {
    // The first line starts lower by the ruby height (and by pitch minus font height when
    // rubyOn[0]), leaving room for readings above it.
    if (tw.rubyOn[0]) w.y = pitchY - tw.fontHeight;
    if (ruby && tw.rubyOn[1]) w.y += rubyH;
  }
  for (const char* p = text; *p != '\0' && !w.ended;) {
    if (w.rubyState == 2) {
      // The reading's own bytes, two at a time, up to ')'.
      if (*p == ')') {
        EndRuby(w, p++, target, cell.width, rubyColour);
        continue;
      }
      // A reading is skipped here; EndRuby draws it as a whole.
      p += p[1] != '\0' ? 2 : 1;
      continue;
    }
    if (groups && *p == '(' && w.rubyState == 0) {
      BeginRuby(w, p++, rubyW, rubyH);
      continue;
    }
    if (groups && *p == '/' && w.rubyState == 1) {
      // This is RubyBaseWidth's formula clamped to int32, stored in the shared text window. The
      // reading's draw reads it from there to space its glyphs.
      tw.rubyBaseWidth = static_cast<int32_t>(
          std::clamp<int64_t>(w.extra + ((p - w.rubyOpen) * pitchX) / 2, INT32_MIN, INT32_MAX));
      w.rubyState = 2;
      w.readingStart = ++p;
      continue;
    }
    if (groups && *p == ')' && w.rubyState == 1) {
      EndRuby(w, p++, target, cell.width, rubyColour);
      continue;
    }
    // Both '\n' and '\\' feed a line.
    if (*p == '\n' || *p == '\\') {
      ++p;
      if (w.afterBreak) {
        w.afterBreak = false;
        continue;
      }
      // A line feed past the last line or column ends the cell.
      if (vertical) {
        w.y = 0, w.x -= pitchX;
        if (w.x < w.lastColumnX) return;
      } else {
        w.x = 0, w.y += pitchY;
        if (w.y >= tw.textRows * w.linePitch) return;
      }
      continue;
    }
    w.afterBreak = false;
    // A trailing lone byte ends the cell undrawn.
    if (p[1] == '\0') return;
    const char pair[2] = {p[0], p[1]};
    p += 2;
    DrawUnit(cell, dc, pair, static_cast<int>(w.x), static_cast<int>(w.y), colour, mask);
    // glue counts the characters that kinsoku keeps on this line with the one just drawn. Breaking
    // early when they would not fit keeps them together.
    const int glue = KinsokuGlueWithRuby(text, static_cast<size_t>(p - text), groups ? w.rubyState : 0);
    if (vertical) {
      w.y += pitchY;
      // Example: 3 rows at pitch 26 and glue 0. After the third character y is 78 > 52, so each
      // column holds three characters.
      if (w.y + glue * pitchY > (tw.textRows - 1) * pitchY && !BreakLine(w)) return;
    } else {
      w.x += pitchX;
      if (w.x + glue * pitchX > (tw.textColumns - 1) * pitchX && !BreakLine(w)) return;
    }
  }
  // A reading still open at the text's end is drawn as if ')' followed it.
  if (w.rubyState == 2 && !w.ended) EndRuby(w, text + std::strlen(text), target, cell.width, rubyColour);
}

namespace {

// The colour operands after the last one: "#rrggbb" or a string variable
// holding one. Beyond the twentieth they are read and ignored.
std::vector<int32_t> ReadColourOperands() {
  std::vector<int32_t> colours;
  while (SkipBlanks() == ',') {
    ExpectComma();
    int32_t rgb = 0xFFFFFF;
    // A literal '#' is parsed and then skipped, along with the six bytes after it.
    if (CurrentScriptByte() == '#') {
      rgb = ParseHtmlColor(scriptBuffer + scriptPos + 1);
      scriptPos += 7;
    } else {
      std::string value;
      ReadStringExpr(value);
      // A string not starting with '#' or shorter than 7 bytes gives white.
      rgb = value.size() >= 7 && value[0] == '#' ? ParseHtmlColor(value.c_str() + 1) : 0xFFFFFF;
    }
    if (colours.size() < kMaxStringSpriteColours) colours.push_back(rgb);
  }
  // With no colour operands there is a single white cell.
  if (colours.empty()) colours.push_back(0xFFFFFF);
  return colours;
}

void CreateStringSprite(const char* text, int n) {
  const TextWindow& tw = textWindow;
  const std::vector<int32_t> colours = ReadColourOperands();
  // The cell covers every column and row at their pitch, widened when the font overhangs its
  // pitch.
  int64_t cw = int64_t{tw.textPitchX} * tw.textColumns, ch = int64_t{tw.textPitchY} * tw.textRows;
  if (tw.fontWidth > tw.textPitchX) cw += tw.fontWidth - tw.textPitchX;
  if (tw.fontHeight > tw.textPitchY) ch += tw.fontHeight - tw.textPitchY;
  if (tw.shadeDistanceOn && tw.textShadow) {
    PrintDebugOutput("!!!!\n");
    cw += std::abs(int64_t{tw.shadeDistanceX}), ch += std::abs(int64_t{tw.shadeDistanceY});
  } else if (tw.textShadow) {
    cw += 1;
  }
  // A 2-pixel margin is added before clamping. Example: 10 columns at pitch 26, font 24, plain
  // shadow gives 260+1+2 = 263.
  const int width = static_cast<int>(std::clamp<int64_t>(cw + 2, 1, kMaxTextSpriteCell));
  const int height = static_cast<int>(std::clamp<int64_t>(ch + 2, 1, kMaxTextSpriteCell));
  const int cells = static_cast<int>(colours.size());
  Sprite mask, work;
  // The mask does not depend on colour, so it is rendered once and shared by every cell.
  mask.CreateSurface(width, height, 24);
  work.CreateSurface(width, height, 24);
  RenderStringSpriteCell(mask, text, 0, 1);
  Sprite& sprite = sprites[n];
  sprite.ResetSprite();
  // Each colour takes a pair of cells, its colour image and then the mask. Cell i's colour part
  // sits at 2*width*i and its mask width further on.
  sprite.CreateSurface(2 * width * cells, height, 24);
  // If the sprite surface could not be created, no cell is copied.
  for (int i = 0; i < cells && sprite.HasImage(); ++i) {
    RenderStringSpriteCell(work, text, colours[i], 0);
    sprite.BltToSurface(2 * width * i, 0, width, height, work.dc, 0, 0, SRCCOPY);
    sprite.BltToSurface(2 * width * i + width, 0, width, height, mask.dc, 0, 0, SRCCOPY);
  }
  sprite.isTextSprite = 0;
  sprite.transMode = kTransColourAndMask;
  sprite.cellCount = cells;
  // The sprite shows cell 0, the first colour.
  sprite.cell = 0;
  sprite.cellMs = kFrozenCellMs;
  sprite.animMode = 3;
  sprite.animStart = platform::TimeGetTime();
  sprite.alpha = 255;
}

// The text window's settings a string sprite may replace for one build.
struct LayoutSettings {
  // The fields the script operands may override, plus the font face, which the sprite font can
  // replace.
  int32_t columns, rows, fontWidth, fontHeight, pitchX, pitchY, bold, shadow;
  char face[kFontFaceSize];
};

LayoutSettings SaveLayout() {
  const TextWindow& tw = textWindow;
  LayoutSettings s{tw.textColumns, tw.textRows, tw.fontWidth, tw.fontHeight, tw.textPitchX, tw.textPitchY,
                   tw.textBold,    tw.textShadow, {}};
  std::copy(std::begin(tw.fontFace), std::end(tw.fontFace), s.face);
  return s;
}

void RestoreLayout(const LayoutSettings& s) {
  TextWindow& tw = textWindow;
  tw.textColumns = s.columns, tw.textRows = s.rows, tw.fontWidth = s.fontWidth, tw.fontHeight = s.fontHeight;
  tw.textPitchX = s.pitchX, tw.textPitchY = s.pitchY, tw.textBold = s.bold, tw.textShadow = s.shadow;
  std::copy(std::begin(s.face), std::end(s.face), tw.fontFace);
}

// kCurrent reads no numbers, kFont reads 4 and kOwn reads 8.
enum class Layout { kCurrent, kFont, kOwn };

// The operands are read in order: sprite number, text, x, y, then the layout's numbers.
void MakeStringSprite(Layout layout, bool shown) {
  EraseTextWindow();
  const int32_t n = EvalNumExpr();
  if (n < 0 || n >= kSpriteCount) ReportErrorFormat(kCaptionError, kUndefinedSprite, n);
  ExpectComma();
  std::string text;
  ReadStringExpr(text);
  // The old visible sprite's area is marked dirty before it is replaced; a name starting with '*'
  // marks the whole screen.
  if (spriteNames[n][0] != '\0' && spriteVisible[n]) {
    if (spriteNames[n][0] == '*') AddWholeScreenDirtyRect();
    else AddSpriteDirtyRect(n);
  }
  ExpectComma();
  spriteX[n] = EvalNumExpr();
  ExpectComma();
  spriteY[n] = EvalNumExpr();
  platform::CopySjisBounded(spriteNames[n], kSpriteNameSize, kStringSpriteName);
  // The layout is saved before the overrides and restored after the build, so the text window
  // keeps its own settings.
  const LayoutSettings saved = SaveLayout();
  TextWindow& tw = textWindow;
  int32_t v[8] = {};
  const int count = layout == Layout::kOwn ? 8 : layout == Layout::kFont ? 4 : 0;
  for (int i = 0; i < count; ++i) {
    ExpectComma();
    v[i] = EvalNumExpr();
  }
  if (layout == Layout::kOwn) {
    // kOwn operands: columns, rows, font width, font height, gap x, gap y, bold, shadow. Each
    // pitch is the font size plus its gap.
    tw.textColumns = v[0], tw.textRows = v[1];
    tw.fontWidth = v[2], tw.fontHeight = v[3];
    tw.textPitchX = WrappingAdd(v[2], v[4]), tw.textPitchY = WrappingAdd(v[3], v[5]);
    tw.textBold = v[6], tw.textShadow = v[7];
    // The sprite font's face replaces the text face only when spriteFont.width is not -1.
    if (spriteFont.width != -1) platform::CopySjisBounded(tw.fontFace, sizeof tw.fontFace, spriteFont.face);
  } else if (layout == Layout::kFont) {
    // kFont operands: font width, font height, gap x, gap y.
    tw.fontWidth = v[0], tw.fontHeight = v[1];
    tw.textPitchX = WrappingAdd(v[0], v[2]), tw.textPitchY = WrappingAdd(v[1], v[3]);
  }
  CreateStringSprite(text.c_str(), n);
  RestoreLayout(saved);
  spriteVisible[n] = shown ? 1 : 0;
  // A shown sprite marks its new area dirty; a hidden one waits until it is shown.
  if (shown) AddSpriteDirtyRect(n);
}

// The 'h' forms build the sprite hidden. logsp uses the current layout, logsp2 a new font size and
// strsp a full layout.
const CommandBinding kStringSpriteCommands[] = {
    {"strsp", [] { MakeStringSprite(Layout::kOwn, true); }},
    {"strsph", [] { MakeStringSprite(Layout::kOwn, false); }},
    {"logsp", [] { MakeStringSprite(Layout::kCurrent, true); }},
    {"logsph", [] { MakeStringSprite(Layout::kCurrent, false); }},
    {"logsp2", [] { MakeStringSprite(Layout::kFont, true); }},
    {"logsph2", [] { MakeStringSprite(Layout::kFont, false); }},
};

}  // namespace

// Exposes the six bindings to the interpreter's command table.
extern const CommandBindings stringSpriteCommands = kStringSpriteCommands;
