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
  ~KeptFonts() {
    for (auto& font : *this) platform::glyphRasterizer.destroyFont(font->raster);
  }
};
KeptFonts keptFonts;

bool SameRequest(const platform::FontRequest& a, const platform::FontRequest& b) {
  return a.height == b.height && a.width == b.width && a.weight == b.weight && a.escapement == b.escapement &&
         a.charset == b.charset && a.face == b.face;
}

void FillBox(Sprite& target, int left, int top, int right, int bottom, uint32_t rgb) {
  Dib& dib = target.dib;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, dib.width);
  bottom = std::min(bottom, dib.height);
  if (left >= right || top >= bottom) return;
  const uint8_t b = rgb & 0xFF, g = (rgb >> 8) & 0xFF, r = (rgb >> 16) & 0xFF;
  const int stride = static_cast<int>(DibStride(24, dib.width));
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = dib.bits + static_cast<size_t>(dib.height - 1 - y) * stride + left * 3;
    if (b == g && g == r) {
      std::memset(p, b, static_cast<size_t>(right - left) * 3);
      continue;
    }
    for (int x = left; x < right; ++x, p += 3) p[0] = b, p[1] = g, p[2] = r;
  }
}

void DrawInk(Sprite& target, const platform::GlyphInk& ink, int originX, int originY, uint32_t rgb) {
  if (ink.bits == nullptr) return;
  Dib& dib = target.dib;
  const uint8_t b = rgb & 0xFF, g = (rgb >> 8) & 0xFF, r = (rgb >> 16) & 0xFF;
  const int stride = static_cast<int>(DibStride(24, dib.width));
  const int left = originX + ink.left, top = originY + ink.top;
  const int firstColumn = std::max(0, -left), lastColumn = std::min(ink.width, dib.width - left);
  const int firstRow = std::max(0, -top), lastRow = std::min(ink.height, dib.height - top);
  for (int row = firstRow; row < lastRow; ++row) {
    const uint8_t* source = ink.bits + static_cast<size_t>(row) * ink.stride;
    uint8_t* line = dib.bits + static_cast<size_t>(dib.height - 1 - (top + row)) * stride;
    for (int column = firstColumn; column < lastColumn; ++column) {
      if (source[column] == 0) continue;
      uint8_t* p = line + (left + column) * 3;
      p[0] = b, p[1] = g, p[2] = r;
    }
  }
}

}  // namespace

GlyphFont* CreateGlyphFont(int32_t height, int32_t width, int32_t weight, bool vertical, const char* face) {
  platform::FontRequest request;
  request.face = vertical ? std::string("@") + face : std::string(face);
  request.height = height;
  request.width = width;
  request.weight = weight;
  request.escapement = vertical ? -900 : 0;
  for (auto it = keptFonts.begin(); it != keptFonts.end(); ++it) {
    if (!SameRequest((*it)->request, request)) continue;
    // The most recent stays at the back, where the search ends.
    std::rotate(it, it + 1, keptFonts.end());
    return keptFonts.back().get();
  }
  auto font = std::make_unique<GlyphFont>();
  font->request = request;
  font->vertical = vertical;
  font->raster = platform::glyphRasterizer.createFont(request);
  keptFonts.push_back(std::move(font));
  return keptFonts.back().get();
}

void ReleaseGlyphFonts() {
  for (auto& font : keptFonts) platform::glyphRasterizer.destroyFont(font->raster);
  keptFonts.clear();
}

void TextOutA(Sprite& target, const TextDc& dc, int x, int y, const char* bytes, int count) {
  if (dc.font == nullptr || !target.HasImage() || target.dib.infoHeader.biBitCount != 24) return;
  struct Placed {
    const platform::GlyphInk* ink;
    int offset;
  };
  Placed placed[64];
  int glyphs = 0, advance = 0;
  for (int i = 0; i < count && glyphs < 64;) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    uint16_t code = lead;
    if (platform::IsSjisLeadByte(lead) && i + 1 < count) {
      code = static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[i + 1]));
      i += 2;
    } else {
      i += 1;
    }
    const platform::GlyphInk* ink = platform::glyphRasterizer.renderGlyph(dc.font->raster, code);
    placed[glyphs++] = {ink, advance};
    advance += ink->advance;
  }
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
