// Finds and opens the fonts behind the engine's Windows face names through
// fontconfig, restricted to faces that cover Japanese.
#include "platform/font_faces.h"

#include <fontconfig/fontconfig.h>
#include <hb.h>

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/encoding.h"

namespace platform {
namespace {

// Windows faces a script may name, and the installed family drawn instead.
struct FaceMapping {
  const char* windowsName;  // UTF-8
  const char* family;
};
// Both sides are normalised before comparison (MappedFamily), so "ms gothic" and an
// ideographic-space spelling hit the same row. Full-width and ASCII spellings need rows of their
// own, and several Windows names share one family.
constexpr FaceMapping kFaceTable[] = {
    {"ＭＳ ゴシック", "IPAGothic"},     {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},  {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ＭＳ ＵＩ ゴシック", "IPAPGothic"}, {"MS Gothic", "IPAGothic"},
    {"MS Mincho", "IPAMincho"},         {"MS PGothic", "IPAPGothic"},
    {"MS PMincho", "IPAPMincho"},       {"MS UI Gothic", "IPAPGothic"},
};
// ResolveFontFace tries this family second, after the mapped or requested family fails to give a
// Japanese face.
constexpr const char* kDefaultFamily = "IPAGothic";

// The baseline fraction used when a face's typographic metrics do not
// describe its em box exactly.
constexpr double kFallbackAscentRatio = 0.88;

// A pattern with no language set is refused. One whose set holds Japanese even partly is accepted,
// since only FcLangDifferentLang is rejected.
bool CoversJapanese(FcPattern* pattern) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) != FcResultMatch) return false;
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
}

// Never destroyed: fonts still hold sizes of these faces at exit.
std::map<std::string, std::unique_ptr<FontFace>>& OpenedFaces() {
  static auto* faces = new std::map<std::string, std::unique_ptr<FontFace>>;
  return *faces;
}

FontFace* OpenFace(const std::string& path, int index) {
  // The key is path, '#' and the collection index, so each face of a collection file is opened
  // once and every later request gets the same FontFace pointer.
  std::string key = path + '#' + std::to_string(index);
  auto& faces = OpenedFaces();
  if (auto it = faces.find(key); it != faces.end()) return it->second.get();
  FT_Face face = nullptr;
  // Failures are not cached: a file FreeType cannot open gives null now and is tried again on the
  // next call.
  if (FT_New_Face(FreeTypeLibrary(), path.c_str(), index, &face) != 0) return nullptr;
  // Bitmap-only faces and faces without a Unicode charmap are refused, because the rasteriser
  // looks glyphs up by Unicode code point and scales outlines.
  if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  auto opened = std::make_unique<FontFace>();
  opened->face = face;
  opened->path = path;
  opened->index = index;
  opened->ascentRatio = kFallbackAscentRatio;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The typographic ascender is used only when ascender minus descender (which is negative) equals
  // the em. For example, 880 and -120 in a 1000-unit em give 0.88; any other layout keeps the
  // fallback ratio.
  if (os2 && face->units_per_EM > 0 && os2->sTypoAscender > 0 &&
      os2->sTypoAscender - os2->sTypoDescender == face->units_per_EM)
    opened->ascentRatio = static_cast<double>(os2->sTypoAscender) / face->units_per_EM;
  return faces.emplace(key, std::move(opened)).first->second.get();
}

// Opens the file fontconfig chose, when it covers Japanese.
FontFace* OpenMatch(FcPattern* match) {
  // fontconfig may pick a face without Japanese coverage; it is refused here rather than opened.
  if (!match || !CoversJapanese(match)) return nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  // The index stays 0 when the match carries none.
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  return OpenFace(reinterpret_cast<const char*>(file), index);
}

FcConfig* Config() {
  // Initialised once on first use; every later match and list shares this configuration.
  static FcConfig* config = [] {
    FcInit();
    return FcConfigGetCurrent();
  }();
  return config;
}

// fontconfig's best face for a pattern, opened when it covers Japanese.
FontFace* MatchPattern(FcPattern* pattern) {
  // The substitutions fill in the pattern's defaults and must precede FcFontMatch.
  FcConfigSubstitute(Config(), pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(Config(), pattern, &result);
  FontFace* face = OpenMatch(match);
  if (match) FcPatternDestroy(match);
  // Takes ownership of the pattern and destroys it on every path, so callers must not touch it
  // afterwards.
  FcPatternDestroy(pattern);
  return face;
}

FcPattern* JapanesePattern() {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  return pattern;
}

FontFace* MatchFamily(const std::string& family) {
  FcPattern* pattern = JapanesePattern();
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Spacing only steers the match; OpenMatch checks nothing but Japanese coverage, so a
  // proportional face can still come back.
  FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  return MatchPattern(pattern);
}

// Windows names are compared with ASCII case folded and the ideographic
// space taken as a blank, as scripts write them both ways.
std::string NormalizedName(std::string utf8) {
  // Each replacement turns three bytes into one and the search restarts from the beginning, so
  // every occurrence is replaced.
  for (size_t at; (at = utf8.find("\xE3\x80\x80")) != std::string::npos;) utf8.replace(at, 3, " ");
  // Only ASCII letters are folded; full-width letters are compared as they are.
  for (char& c : utf8)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return utf8;
}

std::string MappedFamily(const std::string& utf8) {
  std::string name = NormalizedName(utf8);
  for (const auto& entry : kFaceTable)
    if (NormalizedName(entry.windowsName) == name) return entry.family;
  // An unmapped name goes to fontconfig unchanged, as a family name in UTF-8.
  return utf8;
}

}  // namespace

FT_Library FreeTypeLibrary() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    // On failure the library stays null for the whole process, and every resolve and fallback then
    // returns null.
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

FontFace* ResolveFontFace(std::string_view sjisName) {
  // Keyed by the raw Shift-JIS name and storing null results too, so a name that found nothing is
  // not searched for again.
  static auto& resolved = *new std::unordered_map<std::string, FontFace*>;
  std::string key(sjisName);
  if (auto it = resolved.find(key); it != resolved.end()) return it->second;
  FontFace* face = nullptr;
  if (FreeTypeLibrary()) {
    // The order is the mapped or given family, then IPAGothic, then any Japanese face (no family
    // at all).
    std::string family = MappedFamily(Cp932ToUtf8(sjisName));
    if (!family.empty()) face = MatchFamily(family);
    if (!face) face = MatchFamily(kDefaultFamily);
    if (!face) face = MatchFamily("");
  }
  resolved.emplace(key, face);
  return face;
}

FontFace* FallbackFontFace(char32_t codePoint, const FontFace* primary) {
  // Every result for a code point is kept, null included, so each code point is searched at most
  // once.
  static auto& fallbacks = *new std::unordered_map<char32_t, FontFace*>;
  if (auto it = fallbacks.find(codePoint); it != fallbacks.end()) return it->second;
  FontFace* face = nullptr;
  // Code point 0 never gets a fallback.
  if (FreeTypeLibrary() && codePoint != 0) {
    FcPattern* pattern = JapanesePattern();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, codePoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    face = MatchPattern(pattern);
    // The match is discarded when it is the primary face itself or, despite the charset asked for,
    // has no glyph for the character.
    if (face && (face == primary || FT_Get_Char_Index(face->face, codePoint) == 0)) face = nullptr;
  }
  fallbacks.emplace(codePoint, face);
  return face;
}

uint32_t VerticalAlternate(FontFace& face, char32_t codePoint, uint32_t glyph) {
  // The HarfBuzz font is built from the face's file on the first vertical request and kept in the
  // FontFace for later calls.
  if (!face.shaper) {
    hb_blob_t* blob = hb_blob_create_from_file(face.path.c_str());
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(face.index));
    face.shaper = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
  }
  hb_buffer_t* buffer = hb_buffer_create();
  uint32_t text = codePoint;
  hb_buffer_add_codepoints(buffer, &text, 1, 0, 1);
  hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
  // Han selects the faces' CJK lookups for kana and punctuation as well.
  hb_buffer_set_script(buffer, HB_SCRIPT_HAN);
  hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
  const hb_feature_t features[] = {
      {HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('v', 'r', 't', '2'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
  };
  hb_shape(face.shaper, buffer, features, 2);
  unsigned count = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  // Only a single output glyph with a nonzero id replaces `glyph`. Anything else, such as several
  // glyphs or glyph 0, keeps the horizontal form.
  uint32_t result = count == 1 && info[0].codepoint != 0 ? info[0].codepoint : glyph;
  hb_buffer_destroy(buffer);
  return result;
}

std::vector<std::string> FixedPitchJapaneseFaces() {
  std::vector<std::string> names;
  FcPattern* pattern = JapanesePattern();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_OUTLINE, FC_LANG, nullptr);
  FcFontSet* fonts = FcFontList(Config(), pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    int spacing = FC_PROPORTIONAL;
    FcBool outline = FcFalse;
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
    // Keeps outline faces whose spacing is above proportional and that cover Japanese. A face
    // reporting no spacing counts as proportional and is skipped.
    if (spacing < FC_DUAL || !outline || !CoversJapanese(font)) continue;
    FcChar8* family = nullptr;
    FcChar8* chosen = nullptr;
    // Family names and their languages are read at the same position n. The first name is the
    // default, and a name tagged "ja" replaces it and ends the search.
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      FcChar8* lang = nullptr;
      if (!chosen) chosen = family;
      if (FcPatternGetString(font, FC_FAMILYLANG, n, &lang) == FcResultMatch &&
          std::string_view(reinterpret_cast<const char*>(lang)) == "ja") {
        chosen = family;
        break;
      }
    }
    if (!chosen) continue;
    auto sjis = Utf8ToCp932Strict(reinterpret_cast<const char*>(chosen));
    // Names without a strict Shift-JIS form are dropped. So are names starting with '@', which
    // CreateFont would read as a vertical request.
    if (sjis && !sjis->empty() && sjis->front() != '@') names.push_back(*sjis);
  }
  if (fonts) FcFontSetDestroy(fonts);
  // Several files (weights, styles) share one family, so the list is sorted and duplicates
  // removed.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace platform
