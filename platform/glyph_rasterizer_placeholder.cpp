// A stand-in rasteriser until the FreeType one lands: each character's ink is
// an outlined box inside its cell (none for a space), so text shows where it
// goes and every advance follows the font request.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/glyph_rasterizer.h"

namespace platform {

struct RasterFont {
  FontRequest request;
  std::map<uint16_t, std::pair<GlyphInk, std::vector<uint8_t>>> cache;
};

namespace {

bool Vertical(const FontRequest& request) { return request.escapement == -900 || request.face.rfind('@', 0) == 0; }

RasterFont* CreatePlaceholderFont(const FontRequest& request) { return new RasterFont{request, {}}; }
void DestroyPlaceholderFont(RasterFont* font) { delete font; }

const GlyphInk* RenderPlaceholderGlyph(RasterFont* font, uint16_t code) {
  auto found = font->cache.find(code);
  if (found != font->cache.end()) return &found->second.first;
  auto& [ink, bits] = font->cache[code];
  const int height = font->request.height > 0 ? font->request.height : 16;
  const int half = font->request.width > 0 ? font->request.width : height / 2;
  ink.advance = code > 0xFF ? 2 * half : half;
  const bool blank = code == ' ' || code == 0x8140;
  if (blank) return &ink;
  const bool vertical = Vertical(font->request);
  // Across and along the writing direction.
  const int across = height, along = ink.advance;
  ink.width = vertical ? across : along;
  ink.height = vertical ? along : across;
  ink.left = vertical ? -across : 0;
  ink.top = 0;
  ink.stride = ink.width;
  bits.assign(static_cast<size_t>(ink.width) * ink.height, 0);
  const int margin = std::max(1, std::min(ink.width, ink.height) / 8);
  const int pen = std::max(1, std::min(ink.width, ink.height) / 12) * (font->request.weight >= 700 ? 2 : 1);
  for (int y = margin; y < ink.height - margin; ++y) {
    for (int x = margin; x < ink.width - margin; ++x) {
      const bool edge = x < margin + pen || y < margin + pen || x >= ink.width - margin - pen ||
                        y >= ink.height - margin - pen;
      if (edge) bits[static_cast<size_t>(y) * ink.stride + x] = 255;
    }
  }
  ink.bits = bits.data();
  return &ink;
}

std::vector<std::string> ListNoFaces() { return {"\x82l\x82r \x83S\x83V\x83" "b\x83N"}; }  // ＭＳ ゴシック

}  // namespace

GlyphRasterizer glyphRasterizer{CreatePlaceholderFont, DestroyPlaceholderFont, RenderPlaceholderGlyph, ListNoFaces};

}  // namespace platform
