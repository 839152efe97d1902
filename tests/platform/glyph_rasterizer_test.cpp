// The real glyph rasteriser with the installed IPA fonts: the shape of its
// ink (cell, levels, baseline, bold, vertical forms), never its exact pixels.
#include "platform/glyph_rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/encoding.h"

namespace {

using platform::FontRequest;
using platform::GlyphInk;

const platform::GlyphRasterizer& Real() {
  static const platform::GlyphRasterizer real = platform::RealGlyphRasterizer();
  return real;
}

struct FontCloser {
  void operator()(platform::RasterFont* font) const { Real().destroyFont(font); }
};
using Font = std::unique_ptr<platform::RasterFont, FontCloser>;

Font MakeFont(const char* utf8Face, int height, int width, int weight = 0, bool vertical = false) {
  FontRequest request;
  request.face = (vertical ? "@" : "") + platform::Utf8ToCp932(utf8Face);
  request.height = height;
  request.width = width;
  request.weight = weight;
  request.escapement = vertical ? -900 : 0;
  return Font(Real().createFont(request));
}

// The inked pixels, relative to the reference point.
std::set<std::pair<int, int>> Pixels(const GlyphInk& ink) {
  std::set<std::pair<int, int>> pixels;
  for (int y = 0; ink.bits && y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (ink.bits[y * ink.stride + x]) pixels.insert({ink.left + x, ink.top + y});
  return pixels;
}

std::set<std::pair<int, int>> Shifted(const std::set<std::pair<int, int>>& pixels, int dx, int dy) {
  std::set<std::pair<int, int>> shifted;
  for (auto [x, y] : pixels) shifted.insert({x + dx, y + dy});
  return shifted;
}

uint16_t Code(const char* utf8) {
  std::string sjis = platform::Utf8ToCp932(utf8);
  return sjis.size() == 1 ? static_cast<uint8_t>(sjis[0])
                          : static_cast<uint16_t>(static_cast<uint8_t>(sjis[0]) << 8 | static_cast<uint8_t>(sjis[1]));
}

const char* const kGothic = "ＭＳ ゴシック";

TEST(GlyphRasterizerTest, InkIsBinaryAndStaysInsideTheCell) {
  const char* characters[] = {"国", "あ", "「", "。", "ー", "g", "W", "ｱ", "】", "…"};
  for (bool vertical : {false, true}) {
    for (int weight : {0, 700}) {
      Font font = MakeFont(kGothic, 72, 36, weight, vertical);
      for (const char* c : characters) {
        SCOPED_TRACE(std::string(c) + (vertical ? " vertical" : "") + (weight ? " bold" : ""));
        const GlyphInk* ink = Real().renderGlyph(font.get(), Code(c));
        ASSERT_NE(ink->bits, nullptr);
        EXPECT_EQ(ink->advance, Code(c) < 0x100 ? 36 : 72);
        for (int y = 0; y < ink->height; ++y)
          for (int x = 0; x < ink->width; ++x) {
            uint8_t v = ink->bits[y * ink->stride + x];
            EXPECT_TRUE(v == 0 || v == 255);
          }
        // Horizontal cell [0, advance) x [0, 72); vertical [-72, 0) x [0, advance).
        int cellLeft = vertical ? -72 : 0, cellRight = vertical ? 0 : ink->advance;
        int cellBottom = vertical ? ink->advance : 72;
        EXPECT_GE(ink->left, cellLeft);
        EXPECT_LE(ink->left + ink->width, cellRight);
        EXPECT_GE(ink->top, 0);
        EXPECT_LE(ink->top + ink->height, cellBottom);
      }
    }
  }
}

TEST(GlyphRasterizerTest, FullWidthGlyphFillsTheCellAndSitsOnTheBaseline) {
  Font font = MakeFont(kGothic, 72, 36);
  const GlyphInk* kanji = Real().renderGlyph(font.get(), Code("国"));
  EXPECT_GE(kanji->width, 54);
  EXPECT_GE(kanji->height, 54);
  // The em box's ascent is 0.88 of the cell height for the IPA faces; their
  // Latin letters stand a few pixels above it, descenders go below.
  int baseline = 63;
  const GlyphInk* a = Real().renderGlyph(font.get(), Code("A"));
  const GlyphInk* x = Real().renderGlyph(font.get(), Code("x"));
  const GlyphInk* g = Real().renderGlyph(font.get(), Code("g"));
  EXPECT_LE(a->top + a->height, baseline);
  EXPECT_GE(a->top + a->height, baseline - 6);
  EXPECT_EQ(x->top + x->height, a->top + a->height);
  EXPECT_GT(g->top + g->height, baseline + 4);
  EXPECT_LT(a->top, 16);
}

TEST(GlyphRasterizerTest, BoldIsWiderAndDarker) {
  Font regular = MakeFont(kGothic, 72, 36, 0);
  Font bold = MakeFont(kGothic, 72, 36, 700);
  for (const char* c : {"一", "川", "l"}) {
    SCOPED_TRACE(c);
    const GlyphInk* r = Real().renderGlyph(regular.get(), Code(c));
    const GlyphInk* b = Real().renderGlyph(bold.get(), Code(c));
    EXPECT_GT(b->width, r->width);
    EXPECT_GT(Pixels(*b).size(), Pixels(*r).size());
  }
  Font light = MakeFont(kGothic, 72, 36, 400);
  EXPECT_EQ(Pixels(*Real().renderGlyph(light.get(), Code("川"))), Pixels(*Real().renderGlyph(regular.get(), Code("川"))));
}

// Bold is the regular ink with each pixel repeated to its right over one
// 32nd of the em width (at least one pixel), never past the cell; the widths
// cover word and byte boundaries of the bitmap rows.
TEST(GlyphRasterizerTest, BoldRepeatsEachPixelRightwardWithinTheCell) {
  struct Row {
    int height, width, widen;
  };
  for (const Row row : {Row{24, 12, 1}, Row{72, 36, 2}, Row{200, 100, 6}, Row{400, 300, 18}}) {
    Font regular = MakeFont(kGothic, row.height, row.width, 0);
    Font bold = MakeFont(kGothic, row.height, row.width, 700);
    for (const char* c : {"川", "国", "l", "W"}) {
      SCOPED_TRACE(std::string(c) + " at " + std::to_string(row.height));
      const int cellWidth = Code(c) < 0x100 ? row.width : 2 * row.width;
      std::set<std::pair<int, int>> want;
      for (auto [x, y] : Pixels(*Real().renderGlyph(regular.get(), Code(c))))
        for (int k = 0; k <= row.widen && x + k < cellWidth; ++k) want.insert({x + k, y});
      EXPECT_EQ(Pixels(*Real().renderGlyph(bold.get(), Code(c))), want);
    }
  }
}

TEST(GlyphRasterizerTest, VerticalTextRunsDownLeftOfTheReferencePoint) {
  // The engine asks for a vertical font with height and width exchanged: a
  // 24 x 30 horizontal cell becomes height 72 (across) and width 45 (down).
  Font font = MakeFont(kGothic, 72, 45, 0, true);
  const GlyphInk* kanji = Real().renderGlyph(font.get(), Code("国"));
  EXPECT_EQ(kanji->advance, 90);
  EXPECT_LT(kanji->left, -50);
  EXPECT_LE(kanji->left + kanji->width, 0);
  EXPECT_GE(kanji->height, 70);  // upright, filling the 90 px of its cell's height
  // One-byte characters lie turned: a hyphen becomes a vertical stroke.
  Font horizontal = MakeFont(kGothic, 72, 45);
  const GlyphInk* flat = Real().renderGlyph(horizontal.get(), Code("-"));
  const GlyphInk* turned = Real().renderGlyph(font.get(), Code("-"));
  EXPECT_GT(flat->width, flat->height);
  EXPECT_GT(turned->height, turned->width);
  EXPECT_EQ(turned->advance, 45);
  EXPECT_LE(turned->left + turned->width, 0);
  EXPECT_LE(turned->top + turned->height, 45);
}

TEST(GlyphRasterizerTest, VerticalAlternatesReplaceTheHorizontalForms) {
  // With a square cell the upright vertical glyph of a character without an
  // alternate equals its horizontal glyph moved left by the cell width.
  Font horizontal = MakeFont(kGothic, 72, 36);
  Font vertical = MakeFont(kGothic, 72, 36, 0, true);
  auto same = [&](const char* c) {
    return Shifted(Pixels(*Real().renderGlyph(horizontal.get(), Code(c))), -72, 0) ==
           Pixels(*Real().renderGlyph(vertical.get(), Code(c)));
  };
  EXPECT_TRUE(same("国"));
  for (const char* c : {"「", "。", "ー", "（", "ぁ"}) EXPECT_FALSE(same(c)) << c;
}

TEST(GlyphRasterizerTest, TwoOneByteCharactersShareOneCell) {
  for (bool vertical : {false, true}) {
    Font font = MakeFont(kGothic, 48, 24, 0, vertical);
    const GlyphInk* pair = Real().renderGlyph(font.get(), 'A' << 8 | '1');
    EXPECT_EQ(pair->advance, Real().renderGlyph(font.get(), Code("国"))->advance);
    auto expected = Pixels(*Real().renderGlyph(font.get(), 'A'));
    auto second = Pixels(*Real().renderGlyph(font.get(), '1'));
    for (auto p : Shifted(second, vertical ? 0 : 24, vertical ? 24 : 0)) expected.insert(p);
    EXPECT_EQ(Pixels(*pair), expected);
  }
}

TEST(GlyphRasterizerTest, UnmappedAndBlankCodesAdvanceWithoutInk) {
  Font font = MakeFont(kGothic, 48, 24);
  struct Case {
    uint16_t code;
    int advance;
  } cases[] = {{0x8540, 48}, {0xEFFC, 48}, {0xF040, 48}, {0x8140, 48}, {' ', 24}, {0, 24}, {0x81, 24}};
  for (const auto& c : cases) {
    const GlyphInk* ink = Real().renderGlyph(font.get(), c.code);
    EXPECT_EQ(ink->advance, c.advance) << std::hex << c.code;
    EXPECT_EQ(ink->bits, nullptr) << std::hex << c.code;
  }
}

TEST(GlyphRasterizerTest, FacesMapToInstalledJapaneseFonts) {
  auto ink = [](const char* face) {
    Font font = MakeFont(face, 48, 24);
    return Pixels(*Real().renderGlyph(font.get(), Code("永")));
  };
  auto gothic = ink(kGothic);
  EXPECT_FALSE(gothic.empty());
  EXPECT_NE(ink("ＭＳ 明朝"), gothic);
  EXPECT_EQ(ink("IPAゴシック"), gothic);
  EXPECT_FALSE(ink("No Such Face").empty());
  EXPECT_FALSE(ink("").empty());
}

TEST(GlyphRasterizerTest, FixedPitchFacesAreNamedInShiftJis) {
  auto faces = Real().listFixedPitchFaces();
  auto has = [&](const char* utf8) {
    return std::find(faces.begin(), faces.end(), platform::Utf8ToCp932(utf8)) != faces.end();
  };
  EXPECT_TRUE(has("IPAゴシック"));
  EXPECT_TRUE(has("IPA明朝"));
  EXPECT_FALSE(has("IPA Pゴシック"));  // proportional
}

}  // namespace
