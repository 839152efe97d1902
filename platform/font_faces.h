// The installed faces the glyph rasteriser draws with: Windows face names
// mapped onto Japanese fonts, fallback for missing characters, the font menu.
// Not thread-safe: the rasteriser calls all of it under its one lock.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct hb_font_t;

namespace platform {

// One opened font file, kept open for the life of the process.
struct FontFace {
  FT_Face face = nullptr;
  std::string path;
  int index = 0;
  // Where the baseline sits in the em box, as a fraction of the em height
  // from its top.
  double ascentRatio = 0.88;
  hb_font_t* shaper = nullptr;  // opened on the first vertical request
};

FT_Library FreeTypeLibrary();

// The face a request names (Shift-JIS, without the '@'): the table of Windows
// names, then fontconfig's best Japanese match, then the default IPAGothic.
// Null only when no Japanese face is installed at all.
FontFace* ResolveFontFace(std::string_view sjisName);

// A Japanese face other than `primary` that has `codePoint`, or null.
FontFace* FallbackFontFace(char32_t codePoint, const FontFace* primary);

// The glyph that draws `glyph` (the horizontal form of `codePoint`) in
// vertical writing: the face's `vert`/`vrt2` alternate, or `glyph` itself.
uint32_t VerticalAlternate(FontFace& face, char32_t codePoint, uint32_t glyph);

// The families of the installed Japanese fixed-pitch faces, each once, in
// Shift-JIS: the Japanese name where the face has one.
std::vector<std::string> FixedPitchJapaneseFaces();

}  // namespace platform
