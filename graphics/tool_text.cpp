// The tools' text: each character's binary ink from the glyph rasteriser,
// set at the forced advance of its cell.
#include "graphics/tool_text.h"

#include "graphics/bit_blt.h"
#include "graphics/dib.h"
#include "platform/encoding.h"
#include "platform/glyph_rasterizer.h"

namespace {

// Each nonzero ink byte becomes one opaque pixel and zero bytes leave the bitmap as it is. Rows
// and columns off the bitmap are skipped one at a time, so a glyph partly off the edge is clipped,
// not dropped. The blue byte is bits 16-23 of the colour but is stored first, because the 24-bit
// rows hold blue, green, red.
void DrawInk(Dib* target, int x, int y, const platform::GlyphInk& ink, uint32_t colorRef) {
  if (!ink.bits) return;
  const uint8_t blue = (colorRef >> 16) & 0xFF, green = (colorRef >> 8) & 0xFF, red = colorRef & 0xFF;
  for (int row = 0; row < ink.height; ++row) {
    const int ty = y + ink.top + row;
    if (ty < 0 || ty >= target->height) continue;
    const uint8_t* from = ink.bits + static_cast<size_t>(row) * ink.stride;
    uint8_t* to = target->RowFromTop(ty);
    for (int column = 0; column < ink.width; ++column) {
      const int tx = x + ink.left + column;
      if (from[column] == 0 || tx < 0 || tx >= target->width) continue;
      uint8_t* p = to + tx * 3;
      p[0] = blue, p[1] = green, p[2] = red;
    }
  }
}

}  // namespace

bool DrawToolText(Dib* target, int x, int y, std::string_view text, const platform::FontRequest& font,
                  uint32_t inkColorRef, const uint32_t* backgroundColorRef) {
  // The rasteriser is checked before the bitmap so that only a missing rasteriser returns false; a
  // bitmap that is absent or not 24-bit returns true with nothing drawn.
  if (!platform::glyphRasterizer.createFont) return false;
  if (!target || !target->HasBitmap() || target->BitCount() != 24) return true;
  const platform::GlyphRasterizer& rasterizer = platform::glyphRasterizer;
  platform::RasterFont* face = rasterizer.createFont(font);
  int pen = x;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A lead byte that is the last byte of the text is drawn as a one-byte character.
    const bool wide = platform::IsSjisLeadByte(lead) && i + 1 < text.size();
    // For example, the bytes 0x82 0xA0 give code 0x82A0.
    const uint16_t code = wide ? static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(text[i + 1])) : lead;
    i += wide ? 2 : 1;
    const platform::GlyphInk* ink = rasterizer.renderGlyph(face, code);
    // When font.width is 8, a one-byte character advances 8 and a two-byte one 16; when font.width
    // is 0 or less, the glyph's own advance is used.
    const int advance = font.width > 0 ? (wide ? 2 : 1) * font.width : ink->advance;
    // The cell is filled before the ink is drawn, so the ink lies on top of the background.
    if (backgroundColorRef) FillDibRect(target, pen, y, pen + advance, y + font.height, *backgroundColorRef);
    DrawInk(target, pen, y, *ink, inkColorRef);
    pen += advance;
  }
  rasterizer.destroyFont(face);
  return true;
}
