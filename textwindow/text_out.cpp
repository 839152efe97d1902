// TextOutA over the platform's glyph rasteriser: the advance box fill of the
// opaque mode, then each character's binary ink in the text colour.
#include "textwindow/text_out.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/encoding.h"

namespace {

// The fonts go back to the rasteriser at exit, so nothing of theirs is left.
struct KeptFonts : std::vector<std::unique_ptr<GlyphFont>> {
  // ReleaseGlyphFonts empties the vector after destroying its fonts, so at exit this loop frees
  // only fonts created since then and never frees one twice.
  ~KeptFonts() {
    for (auto& font : *this) platform::glyphRasterizer.destroyFont(font->raster);
  }
};
KeptFonts keptFonts;

bool SameRequest(const platform::FontRequest& a, const platform::FontRequest& b) {
  return a.height == b.height && a.width == b.width && a.weight == b.weight && a.escapement == b.escapement &&
         a.charset == b.charset && a.face == b.face;
}

// Clips [left, right) x [top, bottom) to a width x height target; false when nothing is left.
bool ClipBox(int width, int height, int& left, int& top, int& right, int& bottom) {
  // For example, left -3 and right 10 on width 8 become 0 to 8; left 9 and right 12 become 9 to 8,
  // which is empty, so the result is false.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  return left < right && top < bottom;
}

void FillBox(Sprite& target, int left, int top, int right, int bottom, uint32_t rgb) {
  Dib& dib = target.dib;
  if (!ClipBox(dib.width, dib.height, left, top, right, bottom)) return;
  const uint8_t b = rgb & 0xFF, g = (rgb >> 8) & 0xFF, r = (rgb >> 16) & 0xFF;
  const int stride = static_cast<int>(DibStride(24, dib.width));
  for (int y = top; y < bottom; ++y) {
    // Row y is stored at height - 1 - y because the image is bottom-up; each pixel is three bytes,
    // blue first.
    uint8_t* p = dib.bits + static_cast<size_t>(dib.height - 1 - y) * stride + left * 3;
    // A grey colour has three equal bytes, so one memset fills the whole run.
    if (b == g && g == r) {
      std::memset(p, b, static_cast<size_t>(right - left) * 3);
      continue;
    }
    for (int x = left; x < right; ++x, p += 3) p[0] = b, p[1] = g, p[2] = r;
  }
}

void FillBox(ByteCanvas& target, int left, int top, int right, int bottom, uint32_t rgb) {
  if (!ClipBox(target.width, target.height, left, top, right, bottom)) return;
  // Rows are top-down here, and only the colour's low byte, the blue one, is written.
  for (int y = top; y < bottom; ++y)
    std::memset(target.bits + static_cast<size_t>(y) * target.width + left, rgb & 0xFF, right - left);
}

// The part of `ink` at (originX, originY) inside a width x height target.
struct InkClip {
  int left, top, firstColumn, lastColumn, firstRow, lastRow;
};
// c.left and c.top place the ink's top-left on the target, and the column and row ranges keep only
// the ink inside it. For example, originX 2, ink.left -5, ink.width 10 and width 20 give c.left -3
// and columns 3 to 10; an empty range leaves the draw loops idle.
InkClip ClipInk(const platform::GlyphInk& ink, int originX, int originY, int width, int height) {
  InkClip c;
  c.left = originX + ink.left;
  c.top = originY + ink.top;
  c.firstColumn = std::max(0, -c.left);
  c.lastColumn = std::min(ink.width, width - c.left);
  c.firstRow = std::max(0, -c.top);
  c.lastRow = std::min(ink.height, height - c.top);
  return c;
}

void DrawInk(ByteCanvas& target, const platform::GlyphInk& ink, int originX, int originY, uint32_t rgb) {
  if (ink.bits == nullptr) return;
  const InkClip c = ClipInk(ink, originX, originY, target.width, target.height);
  const uint8_t value = rgb & 0xFF;
  // Multiplying by 0x0101010101010101 copies the byte into all eight lanes, so 0x40 gives
  // 0x4040404040404040.
  const uint64_t fill = value * 0x0101010101010101ull;
  for (int row = c.firstRow; row < c.lastRow; ++row) {
    const uint8_t* source = ink.bits + static_cast<size_t>(row) * ink.stride;
    uint8_t* line = target.bits + static_cast<size_t>(c.top + row) * target.width + c.left;
    // Ink bytes are 0 or 255, so each is the mask of where the value goes;
    // eight at a time in a word.
    int column = c.firstColumn;
    for (; column + 8 <= c.lastColumn; column += 8) {
      uint64_t mask, old;
      std::memcpy(&mask, source + column, 8);
      std::memcpy(&old, line + column, 8);
      // Lanes where the mask is 255 take the fill, and lanes where it is 0 keep the old byte.
      const uint64_t ink = (old & ~mask) | (fill & mask);
      std::memcpy(line + column, &ink, 8);
    }
    // The last columns, fewer than eight, are handled one at a time.
    for (; column < c.lastColumn; ++column) line[column] = source[column] != 0 ? value : line[column];
  }
}

void DrawInk(Sprite& target, const platform::GlyphInk& ink, int originX, int originY, uint32_t rgb) {
  if (ink.bits == nullptr) return;
  Dib& dib = target.dib;
  const uint8_t b = rgb & 0xFF, g = (rgb >> 8) & 0xFF, r = (rgb >> 16) & 0xFF;
  const int stride = static_cast<int>(DibStride(24, dib.width));
  const InkClip c = ClipInk(ink, originX, originY, dib.width, dib.height);
  const int left = c.left, top = c.top, firstColumn = c.firstColumn, lastColumn = c.lastColumn;
  for (int row = c.firstRow; row < c.lastRow; ++row) {
    const uint8_t* source = ink.bits + static_cast<size_t>(row) * ink.stride;
    uint8_t* line = dib.bits + static_cast<size_t>(dib.height - 1 - (top + row)) * stride;
    for (int column = firstColumn; column < lastColumn; ++column) {
      // Any nonzero ink byte writes the full colour, with no blending with what lies under it.
      if (source[column] == 0) continue;
      uint8_t* p = line + (left + column) * 3;
      p[0] = b, p[1] = g, p[2] = r;
    }
  }
}

}  // namespace

GlyphFont* CreateGlyphFont(int32_t height, int32_t width, int32_t weight, bool vertical, const char* face) {
  platform::FontRequest request;
  // A vertical font gets '@' before its face and escapement -900; together with the sizes and
  // weight, this makes up the request the kept fonts are matched against.
  request.face = vertical ? std::string("@") + face : std::string(face);
  request.height = height;
  request.width = width;
  request.weight = weight;
  request.escapement = vertical ? -900 : 0;
  // The search runs front to back over every kept font.
  for (auto it = keptFonts.begin(); it != keptFonts.end(); ++it) {
    if (!SameRequest((*it)->request, request)) continue;
    // The most recent stays at the back, where the search ends.
    std::rotate(it, it + 1, keptFonts.end());
    return keptFonts.back().get();
  }
  // A miss creates a rasteriser font and keeps it until ReleaseGlyphFonts.
  auto font = std::make_unique<GlyphFont>();
  font->request = request;
  font->vertical = vertical;
  font->raster = platform::glyphRasterizer.createFont(request);
  keptFonts.push_back(std::move(font));
  return keptFonts.back().get();
}

void ReleaseGlyphFonts() {
  // Every pointer CreateGlyphFont returned before this call dangles once the vector is cleared.
  for (auto& font : keptFonts) platform::glyphRasterizer.destroyFont(font->raster);
  keptFonts.clear();
}

namespace {

// The shared body of both TextOut forms on any target with FillBox and DrawInk.
template <typename Target>
void TextOutOn(Target& target, const TextDc& dc, int x, int y, const char* bytes, int count) {
  struct Placed {
    const platform::GlyphInk* ink;
    int offset;
  };
  // At most 64 glyphs are placed; bytes after the 64th are not drawn.
  Placed placed[64];
  int glyphs = 0, advance = 0;
  for (int i = 0; i < count && glyphs < 64;) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    uint16_t code = lead;
    // A lead byte that is the last byte of the run is drawn as a one-byte code.
    if (platform::IsSjisLeadByte(lead) && i + 1 < count) {
      code = static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[i + 1]));
      i += 2;
    } else {
      i += 1;
    }
    const platform::GlyphInk* ink = platform::glyphRasterizer.renderGlyph(dc.font->raster, code);
    // Each glyph's offset is the sum of the advances before it, so advances 12 and 12 give offsets
    // 0 and 12 and a total of 24.
    placed[glyphs++] = {ink, advance};
    advance += ink->advance;
  }
  // The box's depth is the requested height, not the ink's. Vertical text runs downward from (x,
  // y), with its box from x - height to x, to the left of the reference point.
  const int height = dc.font->request.height;
  if (dc.font->vertical) {
    if (dc.backgroundMode == BackgroundMode::kOpaque)
      FillBox(target, x - height, y, x, y + advance, dc.backgroundColor);
    for (int g = 0; g < glyphs; ++g) DrawInk(target, *placed[g].ink, x, y + placed[g].offset, dc.textColor);
  } else {
    if (dc.backgroundMode == BackgroundMode::kOpaque)
      FillBox(target, x, y, x + advance, y + height, dc.backgroundColor);
    for (int g = 0; g < glyphs; ++g) DrawInk(target, *placed[g].ink, x + placed[g].offset, y, dc.textColor);
  }
}

}  // namespace

void TextOutA(Sprite& target, const TextDc& dc, int x, int y, const char* bytes, int count) {
  // Nothing is drawn without a font, an image and a 24-bit surface.
  if (dc.font == nullptr || !target.HasImage() || target.dib.infoHeader.biBitCount != 24) return;
  TextOutOn(target, dc, x, y, bytes, count);
}

void TextOutBytes(ByteCanvas& target, const TextDc& dc, int x, int y, const char* bytes, int count) {
  if (dc.font == nullptr || target.bits == nullptr || target.width <= 0 || target.height <= 0) return;
  TextOutOn(target, dc, x, y, bytes, count);
}
