// The glyph arithmetic with a fake rasteriser: TextOut's opaque box and the
// literal bold second draw, the 3 x 3 filter's 17 levels, the blend into the
// display, the text layer and the alpha map, and the stored-text compose.
#include "textwindow/glyph_drawing.h"

#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/main_window.h"
#include "graphics/multiply_table.h"
#include "graphics/shared_surfaces.h"
#include "tests/textwindow/fake_rasterizer.h"
#include "textwindow/text_out.h"
#include "textwindow/text_window.h"
#include "textwindow/window_operations.h"

namespace {

using text_test::FakeRasterizer;

uint8_t Blue(const Sprite& s, int x, int y) { return s.dib.RowFromTop(y)[x * 3]; }

class GlyphDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildMultiplyTable();
    screenWidth = 64;
    screenHeight = 48;
    displaySurface.CreateSurface(64, 48, 24);
    newSurface.CreateSurface(64, 48, 24);
    RebuildTextLayer();
    textWindow.fontWidth = textWindow.fontHeight = 8;
    textWindow.textBold = textWindow.textShadow = textWindow.shadeDistanceOn = 0;
    textWindow.tateyoko[0] = 0;
  }
};

TEST_F(GlyphDrawingTest, OpaqueTextOutFillsTheAdvanceBoxSoTheBoldDrawWipesTheFirst) {
  // Ink: the box's first column only.
  FakeRasterizer fake([](uint16_t, int column, int, int, int) { return column == 0; });
  Sprite target;
  target.CreateSurface(16, 8, 24);
  TextDc dc;
  dc.font = CreateGlyphFont(8, 4, 0, false, "x");
  dc.backgroundColor = 0x000010;
  TextOutA(target, dc, 0, 0, "ab", 2);  // two one-byte characters of 4 pixels
  EXPECT_EQ(Blue(target, 0, 3), 255);
  EXPECT_EQ(Blue(target, 4, 3), 255);
  EXPECT_EQ(Blue(target, 8, 3), 0);      // beyond the box: untouched
  EXPECT_EQ(Blue(target, 1, 3), 0x10);   // the background colour
  TextOutA(target, dc, 1, 0, "ab", 2);
  EXPECT_EQ(Blue(target, 0, 3), 255);    // left of the second box
  EXPECT_EQ(Blue(target, 1, 3), 255);
  EXPECT_EQ(Blue(target, 4, 3), 0x10);   // the first draw's ink is gone
  EXPECT_EQ(Blue(target, 5, 3), 255);
}

TEST_F(GlyphDrawingTest, VerticalTextOutHangsTheCellLeftOfItsReferencePoint) {
  FakeRasterizer fake([](uint16_t, int, int, int, int) { return true; });
  Sprite target;
  target.CreateSurface(16, 16, 24);
  TextDc dc;
  dc.font = CreateGlyphFont(6, 4, 0, true, "x");
  TextOutA(target, dc, 10, 0, "\x82\xA0", 2);  // a two-byte character: 8 pixels down
  EXPECT_EQ(Blue(target, 4, 0), 255);
  EXPECT_EQ(Blue(target, 9, 7), 255);
  EXPECT_EQ(Blue(target, 3, 0), 0);
  EXPECT_EQ(Blue(target, 10, 0), 0);
  EXPECT_EQ(Blue(target, 4, 8), 0);
}

// The first draw's one-byte canvas holds exactly the blue bytes TextOutA
// writes, the opaque box, the bold second draw and the clipping included.
TEST_F(GlyphDrawingTest, TheByteCanvasGetsTheBlueBytesOfTextOut) {
  FakeRasterizer fake([](uint16_t code, int column, int row, int, int) { return (column * 7 + row * 3 + code) % 5 < 2; });
  struct Case {
    bool vertical;
    int x, y;
    const char* text;
  };
  const Case cases[] = {{false, 0, 0, "\x82\xA0"}, {false, -3, 2, "ab"}, {false, 9, -2, "\x88\x9F"},
                        {true, 12, 0, "\x82\xA0"},  {true, 5, 3, "a\x88\x9F"}, {true, 20, -1, "ab"}};
  for (const Case& c : cases) {
    TextDc dc;
    dc.font = CreateGlyphFont(12, 6, 0, c.vertical, "x");
    dc.backgroundColor = 0x000000;
    dc.textColor = 0xFFFFFF;
    Sprite target;
    target.CreateSurface(16, 14, 24);
    target.FillSurfaceRect(0, 0, 16, 14, 0x808080);
    std::vector<uint8_t> bytes(16 * 14, 0x80);
    ByteCanvas canvas{bytes.data(), 16, 14};
    const int count = static_cast<int>(std::strlen(c.text));
    for (int dx : {0, 1}) {  // the bold second draw one pixel on
      TextOutA(target, dc, c.x + dx, c.y, c.text, count);
      TextOutBytes(canvas, dc, c.x + dx, c.y, c.text, count);
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(bytes[y * 16 + x], Blue(target, x, y)) << c.text << " " << x << "," << y;
    }
  }
}

TEST_F(GlyphDrawingTest, TheFilterWeighsEachBlockAndYieldsSeventeenLevelsOnly) {
  struct Case {
    const char* block;  // 9 cells row by row, '#' = ink
    int coverage;
  };
  const Case cases[] = {{".........", 0}, {"#########", 255}, {"....#....", 63},
                        {"#........", 15}, {".#.......", 31}, {"###......", 63}};
  Sprite glyph;
  glyph.CreateSurface(3, 3, 24);
  for (const Case& c : cases) {
    for (int k = 0; k < 9; ++k) {
      uint8_t* p = glyph.dib.RowFromTop(k / 3) + (k % 3) * 3;
      p[0] = p[1] = p[2] = c.block[k] == '#' ? 255 : 0;
    }
    uint8_t coverage = 0;
    FilterGlyphCoverage(glyph, 1, 1, &coverage);
    EXPECT_EQ(coverage, c.coverage) << c.block;
  }
  // Every pattern of 9 binary cells: only the 17 levels (255 k) >> 4.
  std::set<int> levels;
  for (int pattern = 0; pattern < 512; ++pattern) {
    for (int k = 0; k < 9; ++k) {
      uint8_t* p = glyph.dib.RowFromTop(k / 3) + (k % 3) * 3;
      p[0] = (pattern >> k) & 1 ? 255 : 0;
    }
    uint8_t coverage = 0;
    FilterGlyphCoverage(glyph, 1, 1, &coverage);
    levels.insert(coverage);
  }
  std::set<int> expected;
  for (int k = 0; k <= 16; ++k) expected.insert(255 * k >> 4);
  EXPECT_EQ(levels, expected);
}

TEST_F(GlyphDrawingTest, AGlyphBlendsIntoTheDisplayTheLayerAndTheAlphaMap) {
  // Ink on the left half of the 3x box: columns 0-3 full, 4 at a third, the rest none.
  FakeRasterizer fake([](uint16_t, int column, int, int, int) { return column < 12 || column == 12; });
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) displaySurface.dib.RowFromTop(y)[x * 3] = 200;
  CreateTextGlyphFont();
  DrawGlyph("\x82\xA0", 10, 5, 0x336699, false);
  const uint8_t* alpha = textWindow.textAlphaMap;
  auto alphaAt = [&](int x, int y) { return alpha[(47 - y) * 64 + x]; };
  EXPECT_EQ(alphaAt(10, 7), 255);
  EXPECT_EQ(alphaAt(14, 7), 63);  // one ink column of three: (1 + 2 + 1) x 255 / 16
  EXPECT_EQ(alphaAt(15, 7), 0);
  EXPECT_EQ(Blue(textWindow.textLayerSurface, 10, 7), 0x99);
  EXPECT_EQ(Blue(displaySurface, 10, 7), 0x99);
  const int expected = std::min(255, MultiplyByTable(200, 255 - 63) + MultiplyByTable(0x99, 63));
  EXPECT_EQ(Blue(displaySurface, 14, 7), expected);
  EXPECT_EQ(Blue(displaySurface, 15, 7), 200);
  // A shadow darkens the pixel right of the ink before it blends its own.
  textWindow.textShadow = 1;
  DrawGlyph("\x82\xA0", 30, 5, 0x336699, false);
  EXPECT_EQ(Blue(displaySurface, 35, 7), MultiplyByTable(200, 255 - 63));
}

// A glyph of full ink across each corner of the 64 x 48 screen: the part on
// the screen takes the ink in the display, the layer and the alpha map, the
// shadow darkens the pixel right of each row only where it is on the screen,
// and nothing else changes (nothing wraps into the next row).
TEST_F(GlyphDrawingTest, AGlyphAcrossTheScreenEdgesDrawsOnlyItsPartOnTheScreen) {
  FakeRasterizer fake([](uint16_t, int, int, int, int) { return true; });
  textWindow.textShadow = 1;
  CreateTextGlyphFont();
  struct Corner {
    int x, y;
  };
  for (const Corner& at : {Corner{-3, -2}, Corner{60, -2}, Corner{-3, 44}, Corner{58, 43}}) {
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x)
        displaySurface.dib.RowFromTop(y)[x * 3] = textWindow.textLayerSurface.dib.RowFromTop(y)[x * 3] = 200;
    }
    std::memset(textWindow.textAlphaMap, 7, 64 * 48);
    DrawGlyph("\x82\xA0", at.x, at.y, 0x336699, false);
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const bool rowOfGlyph = y >= at.y && y < at.y + 8;
        const bool inked = rowOfGlyph && x >= at.x && x < at.x + 8, shadowed = rowOfGlyph && x == at.x + 8;
        auto where = [&] { return testing::Message() << "glyph " << at.x << "," << at.y << ", pixel " << x << "," << y; };
        ASSERT_EQ(Blue(displaySurface, x, y), inked ? 0x99 : shadowed ? 0 : 200) << where();
        ASSERT_EQ(Blue(textWindow.textLayerSurface, x, y), inked ? 0x99 : 200) << where();
        ASSERT_EQ(textWindow.textAlphaMap[(47 - y) * 64 + x], inked ? 255 : 7) << where();
      }
    }
  }
}

TEST_F(GlyphDrawingTest, ComposingReadsTheStoredTextBackOverTheShadedWindow) {
  FakeRasterizer fake([](uint16_t, int, int, int, int) { return true; });
  CreateTextGlyphFont();
  DrawGlyph("\x82\xA0", 10, 5, 0xFFFFFF, false);
  TextWindow& tw = textWindow;
  tw.textMode = 1;
  tw.textWindowLeft = tw.textWindowTop = 0;
  tw.textWindowRightBottom[0] = 63;
  tw.textWindowRightBottom[1] = 47;
  tw.textWindowColorMode = 0x808080;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) newSurface.dib.RowFromTop(y)[x * 3] = 200;
  ComposeTextWindow(nullptr);
  EXPECT_EQ(Blue(newSurface, 0, 0), MultiplyByTable(0x80, 200));  // shaded
  EXPECT_EQ(Blue(newSurface, 12, 8), 255);                         // text over it
  tw.textLayerHidden = 1;
  ComposeTextWindow(nullptr);
  EXPECT_EQ(Blue(newSurface, 12, 8), MultiplyByTable(0x80, 255));  // the window shaded again, no text
  tw.textLayerHidden = 0;
}

}  // namespace
