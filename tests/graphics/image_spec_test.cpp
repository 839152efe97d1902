// The image spec grammar: filters, tag letters, cell declarations, text
// sprite specs and the malformed specs that are tag errors.
#include "graphics/image_spec.h"

#include <gtest/gtest.h>

#include "graphics/sprite.h"

// Each case checks the transparency mode chosen by the letter after ':' and the file name after
// ';'. No tag gives -1, 'l' 0, 'a' 1, '!' 2, 'c' 3 and 'r' 4. Spaces and tabs after ':' are
// skipped before the letter. An unknown letter, such as 'L' or 'z', is not an error: it leaves the
// mode at -1 and everything up to ';' is dropped.
TEST(ImageSpec, TagLettersAndFileNames) {
  struct Case {
    const char* spec;
    int mode;
    const char* file;
  };
  const Case cases[] = {
      {"a.bmp", -1, "a.bmp"},
      {":c;a.bmp", 3, "a.bmp"},
      {": \tl;b.bmp", 0, "b.bmp"},
      {":l;", 0, ""},
      {":r;x", 4, "x"},
      {":a;x", 1, "x"},
      {":L;x", -1, "x"},  // tag letters are lower case only
      {":z anything here;x", -1, "x"},
      {":!7;x", 2, "x"},
  };
  for (const Case& c : cases) {
    const ParsedImageSpec p = ParseImageSpec(c.spec);
    EXPECT_EQ(p.error, ImageSpecError::kNone) << c.spec;
    EXPECT_EQ(p.transMode, c.mode) << c.spec;
    EXPECT_EQ(p.fileName, c.file) << c.spec;
  }
  // The digits after '!' become the key index, so ":!7" gives 7 as well as mode 2.
  EXPECT_EQ(ParseImageSpec(":!7;x").keyIndex, 7);
}

TEST(ImageSpec, KeyColourAndMask) {
  // '#' and six hex digits also select mode 2, and the digits are read as RRGGBB, giving 0xFF0080.
  const ParsedImageSpec key = ParseImageSpec(":#FF0080;k.bmp");
  EXPECT_EQ(key.transMode, 2);
  EXPECT_TRUE(key.hasKeyColour);
  EXPECT_EQ(key.keyColour, 0xFF0080u);
  // The 'g' is not a hex digit, so the colour fails with kBadColour. colourAt is 2, which in this
  // spec is the index of the first character after '#'.
  const ParsedImageSpec bad = ParseImageSpec(":#12345g;k.bmp");
  EXPECT_EQ(bad.error, ImageSpecError::kBadColour);
  EXPECT_EQ(bad.colourAt, 2u);

  // The 'm' tag gives mode 3, like 'c'. Its mask spec runs up to the '/', and the cell declaration
  // after it is still read, so cellCount is 2.
  const ParsedImageSpec mask = ParseImageSpec(":mm.bmp/2,10,0;c.bmp");
  EXPECT_EQ(mask.transMode, 3);
  EXPECT_EQ(mask.maskSpec, "m.bmp");
  EXPECT_EQ(mask.cellCount, 2);
  EXPECT_EQ(mask.fileName, "c.bmp");
}

// A cell declaration after the tag letter is "/count,milliseconds,mode".
TEST(ImageSpec, CellDeclarations) {
  const ParsedImageSpec even = ParseImageSpec(":a/3,100,0;x.bmp");
  EXPECT_TRUE(even.hasCells);
  EXPECT_EQ(even.cellCount, 3);
  EXPECT_EQ(even.cellMs, 100);
  EXPECT_EQ(even.animMode, 0);

  // A '<...>' list gives one duration per cell, and cellMs then holds the kPerCellMs marker
  // instead of a duration.
  const ParsedImageSpec each = ParseImageSpec(":a/3,<50,100,150>,1;x.bmp");
  EXPECT_EQ(each.cellMs, kPerCellMs);
  EXPECT_EQ(each.cellMsTable, (std::vector<int32_t>{50, 100, 150}));
  EXPECT_EQ(each.animMode, 1);

  // With animation mode 3, cellMs becomes kFrozenCellMs and the given 100 is replaced.
  const ParsedImageSpec frozen = ParseImageSpec(":c/2,100,3;x.bmp");
  EXPECT_EQ(frozen.cellMs, kFrozenCellMs);
  // Characters between a number and the next expected ',' are skipped.
  const ParsedImageSpec loose = ParseImageSpec(":l/4 cells,250ms,2;x");
  EXPECT_EQ(loose.error, ImageSpecError::kNone);
  EXPECT_EQ(loose.cellCount, 4);
  EXPECT_EQ(loose.cellMs, 250);
  EXPECT_EQ(loose.animMode, 2);
}

// Filters sit in '<...>' before the tag or file name. Their letters match in any case, and spaces
// around numbers and commas are skipped. 'b' takes one factor, and "rgb" takes three
// comma-separated values.
TEST(ImageSpec, Filters) {
  const ParsedImageSpec b = ParseImageSpec("<b128>x.bmp");
  EXPECT_TRUE(b.filters.brightness);
  EXPECT_EQ(b.filters.brightnessFactor, 128);
  EXPECT_EQ(b.fileName, "x.bmp");
  const ParsedImageSpec both = ParseImageSpec("<B 50, RgB255, 0 ,7>:c;y.bmp");
  EXPECT_EQ(both.filters.brightnessFactor, 50);
  EXPECT_TRUE(both.filters.colour);
  EXPECT_EQ(both.filters.red, 255);
  EXPECT_EQ(both.filters.green, 0);
  EXPECT_EQ(both.filters.blue, 7);
  EXPECT_EQ(both.transMode, 3);
}

TEST(ImageSpec, TextSprites) {
  // ":s" starts a text sprite. Each '#' and six hex digits, in either case, adds a colour, and
  // whatever follows the last colour is the text.
  const ParsedImageSpec plain = ParseImageSpec(":s#ff0000#00FF00Hello");
  EXPECT_TRUE(plain.isText);
  EXPECT_EQ(plain.textColours, (std::vector<uint32_t>{0xFF0000, 0x00FF00}));
  EXPECT_EQ(plain.text, "Hello");
  EXPECT_FALSE(plain.textSized);

  // "/width,height,pitch;" before the colours sets the text size. A '$' and digits make the text a
  // variable's number, here 5.
  const ParsedImageSpec sized = ParseImageSpec(":s/20,22,2;#ffffff$5");
  EXPECT_TRUE(sized.textSized);
  EXPECT_EQ(sized.textWidth, 20);
  EXPECT_EQ(sized.textHeight, 22);
  EXPECT_EQ(sized.textPitch, 2);
  EXPECT_FALSE(sized.hasTextType);
  EXPECT_TRUE(sized.textIsVariable);
  EXPECT_EQ(sized.textVariable, 5);

  // A fourth number in the size sets the text type. The space after the colour stays part of the
  // text.
  const ParsedImageSpec typed = ParseImageSpec(":s/20,22,2,1;#ffffff hi");
  EXPECT_TRUE(typed.hasTextType);
  EXPECT_EQ(typed.textType, 1);
  EXPECT_EQ(typed.text, " hi");

  std::string twelve = ":s";
  for (int i = 0; i < 12; ++i) twelve += "#000000";
  // Only eleven colours are read, so the twelfth "#000000" is left at the start of the text.
  const ParsedImageSpec many = ParseImageSpec(twelve + "x");
  EXPECT_EQ(many.textColours.size(), 11u) << "the twelfth colour is text";
  EXPECT_EQ(many.text, "#000000x");
}

TEST(ImageSpec, MalformedSpecsAreTagErrors) {
  const struct {
    const char* spec;
    ImageSpecError error;
  } cases[] = {
      {"<x>a.bmp", ImageSpecError::kTag},
      {"<b10", ImageSpecError::kTag},                      // filters never closed
      {"<rgb1 2,3>a", ImageSpecError::kTag},               // missing comma
      {":a/0,100,0;x", ImageSpecError::kTag},              // no cells
      {":a/-2,100,0;x", ImageSpecError::kTag},
      {":a/3,<50,100>,1;x", ImageSpecError::kTag},         // fewer durations than cells
      {":a/2,<50,100,150>,1;x", ImageSpecError::kTag},     // more durations than cells
      {":a/3,<50,100,150,1;x", ImageSpecError::kTag},      // no '>'
      {":a/3,<50,100", ImageSpecError::kTag},              // end inside the list
      {":a/3,100", ImageSpecError::kTag},                  // end where ',' is expected
      {":c", ImageSpecError::kTag},                        // tag not closed by ';'
      {":s/20,22", ImageSpecError::kTag},
      {":shello", ImageSpecError::kTextNeedsColour},
      {":s#12zz00x", ImageSpecError::kBadColour},
  };
  // Most broken specs report kTag. A text sprite with no colour reports kTextNeedsColour instead,
  // and a bad hex digit in a text colour reports kBadColour.
  for (const auto& c : cases) EXPECT_EQ(ParseImageSpec(c.spec).error, c.error) << c.spec;
}

// A 400-byte name is cut to kMaxImageSpecLength. A spec starting with '*' sets the star flag.
TEST(ImageSpec, LongSpecsAreCutAt255Bytes) {
  const std::string name(400, 'n');
  EXPECT_EQ(ParseImageSpec(name).fileName.size(), kMaxImageSpecLength);
  EXPECT_TRUE(ParseImageSpec("*5").star);
}
