// Text sprites and string sprites as a player sees them through
// ombrel-headless: the glyphs of a ":s" spec or of `strsp`/`logsp` at the
// given size and place, one cell per colour, the sprite font of `spfont`,
// the string sprites' line breaks, vertical writing and ruby, and the errors.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_script.h"

namespace {

using game_script::ErrorCase;
using game_script::ExpectErrors;
using game_script::Game;
using test_support::Bitmap;
using test_support::HeadlessOptions;

// A text window font of 20 x 20 at a pitch of 24 x 26, no bold, no shadow,
// over a white screen, so ink shows in its own colour.
const char* const kWindow = "setwindow 10,300,20,3,20,20,4,6,0,0,0,#999999,0,290,639,479\n";

Bitmap Play(const std::string& start, const std::string& events = "") {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(Game(std::string(kWindow) + "bg white,1\n" + start + "\nprint 1")));
  HeadlessOptions options;
  options.maxMs = 5000;
  options.events = events;
  return test_support::RunHeadless(game.Path(), options).screenshot;
}

bool Red(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 0x80 && (rgb >> 8 & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60; }
bool Green(uint32_t rgb) { return (rgb >> 8 & 0xFF) > 0x60 && (rgb >> 16 & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60; }
bool White(uint32_t rgb) { return rgb == 0xFFFFFF; }

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive; right < 0: none
  int pixels = 0;
};

// The bounding box of the pixels that pass, over the upper screen.
template <typename Test>
Box InkBox(const Bitmap& shot, Test test) {
  Box box;
  for (int y = 0; y < 280; ++y)
    for (int x = 0; x < shot.width; ++x) {
      if (!test(shot.RgbAt(x, y))) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
      ++box.pixels;
    }
  return box;
}

// Every pixel of the upper screen outside the box is the white background.
bool BackgroundOutside(const Bitmap& shot, int left, int top, int right, int bottom) {
  for (int y = 0; y < 280; ++y)
    for (int x = 0; x < shot.width; ++x)
      if ((x < left || x > right || y < top || y > bottom) && !White(shot.RgbAt(x, y))) return false;
  return true;
}

struct InkCase {
  const char* start;
  int left, top, right, bottom;  // the box the ink must stay in (inclusive)
  int minWidth, minHeight;       // the least extent of the ink: the font size shows
};

class TextSpriteInkTest : public testing::TestWithParam<InkCase> {};

TEST_P(TextSpriteInkTest, InkOfTheColourInsideTheCellAndBackgroundElsewhere) {
  const InkCase& c = GetParam();
  const Bitmap shot = Play(c.start);
  ASSERT_EQ(shot.width, 640);
  const Box ink = InkBox(shot, Red);
  ASSERT_GT(ink.pixels, 0);
  EXPECT_GE(ink.left, c.left);
  EXPECT_GE(ink.top, c.top);
  EXPECT_LE(ink.right, c.right);
  EXPECT_LE(ink.bottom, c.bottom);
  EXPECT_GE(ink.right - ink.left + 1, c.minWidth);
  EXPECT_GE(ink.bottom - ink.top + 1, c.minHeight);
  EXPECT_TRUE(BackgroundOutside(shot, c.left, c.top, c.right, c.bottom));
}

INSTANTIATE_TEST_SUITE_P(
    Specs, TextSpriteInkTest,
    testing::Values(
        // Two glyphs of 20 x 20 at a pitch of 20 from (100, 50).
        InkCase{"lsp 5,\":s/20,20,0;#ff0000#00ff00あい\",100,50", 100, 50, 139, 69, 24, 10},
        // The same at 40 x 40: the ink grows with the font.
        InkCase{"lsp 5,\":s/40,40,0;#ff0000あい\",100,50", 100, 50, 179, 89, 48, 20},
        // Blanks take no room: the second glyph follows the first.
        InkCase{"lsp 5,\":s/20,20,0;#ff0000あ  い\",100,50", 100, 50, 139, 69, 24, 10},
        // No size: the text window's font and pitch (20 x 20 at 24).
        InkCase{"lsp 5,\":s#ff0000あい\",100,50", 100, 50, 143, 69, 28, 10},
        // The sprite font, then back to the window's.
        InkCase{"spfont \"x\",36,36,0,0,0,0\nlsp 5,\":s#ff0000あ\",100,50", 100, 50, 135, 85, 18, 18},
        InkCase{"spfont \"x\",36,36,0,0,0,0\nspfont clear\nlsp 5,\":s#ff0000あ\",100,50", 100, 50, 119, 69, 8, 8},
        // The face alone takes the window's size of that moment.
        InkCase{"spfont \"x\"\nsetwindow 10,300,20,3,40,40,4,6,0,0,0,#999999,0,290,639,479\n"
                "lsp 5,\":s#ff0000あ\",100,50",
                100, 50, 119, 69, 8, 8},
        // The plain and the outlined glyph types.
        InkCase{"lsp 5,\":s/20,20,0,1;#ff0000あ\",100,50", 100, 50, 119, 69, 8, 8},
        InkCase{"lsp 5,\":s/20,20,0,2;#ff0000あ\",100,50", 100, 50, 121, 71, 8, 8},
        // String sprites: their own layout, the window's, and the window's with another font.
        InkCase{"strsp 5,\"あい\",100,50,10,2,30,30,2,2,0,0,#ff0000", 100, 50, 163, 113, 40, 15},
        InkCase{"logsp 5,\"あい\",100,50,#ff0000", 100, 50, 143, 69, 28, 10},
        InkCase{"logsp2 5,\"あい\",100,50,40,40,0,0,#ff0000", 100, 50, 179, 89, 48, 20},
        // Two columns: the third glyph starts the second line; a line feed right
        // after that break adds no empty line.
        InkCase{"strsp 5,\"あいう\",100,50,2,3,20,20,0,0,0,0,#ff0000", 100, 50, 139, 89, 24, 30},
        InkCase{"strsp 5,\"あい\\う\",100,50,2,3,20,20,0,0,0,0,#ff0000", 100, 50, 139, 89, 24, 30},
        // A full last line ends the text without an error.
        InkCase{"strsp 5,\"あいう\",100,50,2,1,20,20,0,0,0,0,#ff0000", 100, 50, 139, 69, 24, 10}));

TEST(StringSpriteTest, EachColourIsACellAndNoColourIsWhite) {
  const std::string spec = "strsp 5,\"あい\",100,50,4,1,20,20,0,0,0,0,#ff0000,#00ff00\n";
  const Box red = InkBox(Play(spec), Red);
  const Bitmap second = Play(spec + "cell 5,1");
  const Box green = InkBox(second, Green);
  EXPECT_EQ(InkBox(second, Red).pixels, 0);
  EXPECT_EQ(green.left, red.left);
  EXPECT_EQ(green.bottom, red.bottom);
  // Without colours the single cell is white, over a black screen.
  const Bitmap white = Play("bg black,1\nstrsp 5,\"あ\",100,50,4,1,20,20,0,0,0,0");
  EXPECT_GT(InkBox(white, [](uint32_t rgb) { return rgb == 0xFFFFFF; }).pixels, 0);
  // The hidden form builds the sprite without showing it.
  EXPECT_EQ(InkBox(Play("strsph 5,\"あ\",100,50,4,1,20,20,0,0,0,0,#ff0000"), Red).pixels, 0);
}

TEST(StringSpriteTest, KinsokuCarriesTheCharacterBeforeAFullStopToTheNextLine) {
  const Bitmap shot = Play("strsp 5,\"あい。\",100,50,2,2,20,20,0,0,0,0,#ff0000");
  auto redIn = [&](int left, int top) {
    int n = 0;
    for (int y = top; y < top + 20; ++y)
      for (int x = left; x < left + 20; ++x) n += Red(shot.RgbAt(x, y)) ? 1 : 0;
    return n;
  };
  EXPECT_GT(redIn(100, 50), 0);  // あ
  EXPECT_EQ(redIn(120, 50), 0);  // い left the first line ...
  EXPECT_GT(redIn(100, 70), 0);  // ... for the second
  EXPECT_GT(redIn(120, 70), 0);  // with 。 behind it
}

// The pointer over a glyph of a text or string sprite button shows cell 1.
class TextSpriteHoverTest : public testing::TestWithParam<const char*> {};

TEST_P(TextSpriteHoverTest, HoverShowsTheSecondCell) {
  const std::string spec = GetParam();
  const Bitmap shown = Play(spec);
  int x = -1, y = -1;
  for (int j = 50; j < 70 && x < 0; ++j)
    for (int i = 100; i < 140 && x < 0; ++i)
      if (shown.RgbAt(i, j) == 0xFF0000) x = i, y = j;
  ASSERT_GE(x, 0);
  const std::string wait = spec + "btndef \"\"\nspbtn 5,1\nbtnwait %0";
  const std::string move = "1000 move " + std::to_string(x) + " " + std::to_string(y) + "\n";
  const Bitmap hovered = Play(wait, move);
  EXPECT_EQ(InkBox(hovered, Red).pixels, 0);
  EXPECT_GT(InkBox(hovered, Green).pixels, 0);
  EXPECT_GT(InkBox(Play(wait, "1000 move 400 200\n"), Red).pixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Sprites, TextSpriteHoverTest,
                         testing::Values("lsp 5,\":s/20,20,0;#ff0000#00ff00あい\",100,50\nprint 1\n",
                                         "strsp 5,\"あい\",100,50,4,1,20,20,0,0,0,0,#ff0000,#00ff00\nprint 1\n"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, std::string(info.param).find(' '));
                         });

TEST(StringSpriteTest, StrspLeavesTheWindowSettingsAsTheyWere) {
  // logsp after strsp takes the window's 20 x 20 font, not strsp's 40 x 40.
  const Bitmap shot = Play("strsp 5,\"あ\",100,50,1,1,40,40,0,0,0,0,#00ff00\nlogsp 6,\"あい\",300,50,#ff0000");
  const Box ink = InkBox(shot, Red);
  EXPECT_GE(ink.left, 300);
  EXPECT_LE(ink.bottom, 69);
  EXPECT_LE(ink.right, 343);
  EXPECT_GE(ink.right - ink.left + 1, 28);
}

TEST(TextSpriteTest, EachColourIsACellOfTheSameGlyphs) {
  const std::string spec = "lsp 5,\":s/20,20,0;#ff0000#00ff00あい\",100,50\n";
  const Box red = InkBox(Play(spec), Red);
  const Bitmap second = Play(spec + "cell 5,1");
  const Box green = InkBox(second, Green);
  EXPECT_EQ(InkBox(second, Red).pixels, 0);  // the edges carry only the second colour
  EXPECT_EQ(green.left, red.left);
  EXPECT_EQ(green.right, red.right);
  EXPECT_EQ(green.top, red.top);
  EXPECT_EQ(green.bottom, red.bottom);
}

TEST(TextSpriteTest, OddTextDropsItsLastByteAndAHugeGapBuildsNothingHuge) {
  // "あa": the lone 'a' has no second byte and draws nothing more.
  const Box odd = InkBox(Play("lsp 5,\":s/20,20,0;#ff0000あa\",100,50"), Red);
  EXPECT_LE(odd.right, 119);
  // A negative pitch gives a cell of one pixel, never a huge one.
  const Bitmap negative = Play("lsp 5,\":s/20,20,-100;#ff0000あい\",100,50");
  EXPECT_EQ(negative.width, 640);
  EXPECT_TRUE(BackgroundOutside(negative, 100, 50, 100, 69));
}

// Red pixels in the inclusive rectangle.
int RedIn(const Bitmap& shot, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += Red(shot.RgbAt(x, y)) ? 1 : 0;
  return n;
}

struct Area {
  int left, top, right, bottom;
  bool inked;
};

struct LayoutCase {
  const char* start;
  std::vector<Area> areas;
};

class StringSpriteLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(StringSpriteLayoutTest, InkWhereTheLayoutPutsIt) {
  const Bitmap shot = Play(GetParam().start);
  ASSERT_EQ(shot.width, 640);
  for (const Area& a : GetParam().areas) {
    SCOPED_TRACE(testing::Message() << a.left << "," << a.top << "-" << a.right << "," << a.bottom);
    if (a.inked) EXPECT_GT(RedIn(shot, a.left, a.top, a.right, a.bottom), 0);
    else EXPECT_EQ(RedIn(shot, a.left, a.top, a.right, a.bottom), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, StringSpriteLayoutTest,
    testing::Values(
        // Vertical writing: the right column first, top to bottom, then the
        // column to its left.
        LayoutCase{"tateyoko 1\nstrsp 5,\"あいうえ\",100,50,2,3,20,20,0,0,0,0,#ff0000",
                   {{120, 50, 139, 69, true},
                    {120, 70, 139, 89, true},
                    {120, 90, 139, 109, true},
                    {100, 50, 119, 69, true},
                    {100, 70, 119, 109, false}}},
        // A reading above its base, in the room rubyon makes (base at y 20 of
        // the cell, the 10-pixel reading just above it) ...
        LayoutCase{"rubyon\nstrsp 5,\"(漢/かん)あ\",100,50,4,2,20,20,0,20,0,0,#ff0000",
                   {{100, 50, 179, 59, false},
                    {100, 60, 124, 69, true},
                    {100, 70, 119, 89, true},
                    {120, 70, 139, 89, true}}},
        // ... and without the group no reading there.
        LayoutCase{"rubyon\nstrsp 5,\"漢あ\",100,50,4,2,20,20,0,20,0,0,#ff0000",
                   {{100, 50, 179, 69, false}, {100, 70, 139, 89, true}}},
        // A base that does not fit the rest of the line moves to the next one
        // with its reading.
        LayoutCase{"rubyon\nstrsp 5,\"あい(漢字/かんじ)\",100,50,4,2,20,20,0,20,0,0,#ff0000",
                   {{100, 70, 139, 89, true},
                    {140, 50, 179, 89, false},
                    {100, 100, 139, 109, true},
                    {100, 110, 139, 129, true}}},
        // rubyon2 with a group: the first line lower by the ruby height and
        // every line pitch taller by it.
        LayoutCase{"rubyon2\nstrsp 5,\"(漢/かん)いうえお\",100,50,4,2,20,20,0,10,0,0,#ff0000",
                   {{100, 50, 124, 59, true},
                    {100, 60, 179, 79, true},
                    {100, 80, 179, 99, false},
                    {100, 100, 119, 111, true}}},
        // A base wider than any screen spreads its reading out of the cell.
        LayoutCase{"rubyon\nstrsp 5,\"(漢/かん)\",100,50,4,2,20,20,2000000000,20,0,0,#ff0000",
                   {{100, 70, 119, 89, true}, {100, 50, 639, 69, false}}},
        // Vertical ruby stands right of its base.
        LayoutCase{"tateyoko 1\nrubyon\nstrsp 5,\"(漢/かん)\",100,50,2,2,20,20,20,0,0,0,#ff0000",
                   {{120, 50, 139, 69, true}, {140, 50, 149, 69, true}, {100, 50, 119, 89, false}}}));

TEST(TextSpriteTest, SpfontRefusesAWordOtherThanClear) {
  ExpectErrors({{"spfont cat", "エラー", "spfontの引数は、文字列もしくはclearです。", 4}});
}

}  // namespace
