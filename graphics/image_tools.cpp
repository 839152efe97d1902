// The developer image tools: tiles, joined strips, colour-and-mask images
// from renders on black and white, placeholders, the font strip, the
// byte-difference report and GIF backgrounds. Every file is written whole
// or not at all (a temporary file renamed over the old one).
#include "graphics/image_tools.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/color_ref.h"
#include "graphics/image_loader.h"
#include "graphics/sprite.h"
#include "graphics/texts.h"
#include "graphics/tool_text.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "platform/files.h"
#include "platform/window.h"

namespace {

// The report is a text file as the engine always wrote them: CR LF lines.
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kDummyFace = kMsGothicFace;
// The placeholder is a white 640 x 480 page with its own name drawn at y 180.
constexpr int kDummyWidth = 640, kDummyHeight = 480, kDummyTextY = 180;
constexpr int kGrpTestWidth = 640, kGrpTestHeight = 480;
// Beyond ten columns or rows "_x111" would name both (1, 11) and (11, 1), so
// the numbers get a separator there.
constexpr int kPlainTileNamesUpTo = 10;

std::string ReadName() {
  std::string name;
  ReadStringExpr(name);
  return name;
}

// Any depth as a 24-bit copy of the same size; false without pixels.
bool As24Bit(const Dib& from, Dib* to) {
  // The source is drawn into a new 24-bit image, which converts any depth. Returns false when the
  // source has no pixels or the target cannot be created.
  if (!from.HasBitmap() || !to->CreateEmptyDib(from.width, from.height, 24)) return false;
  BitBlt(to, 0, 0, from.width, from.height, &from, 0, 0);
  return true;
}

bool LoadBmp24(const std::string& name, Dib* out) {
  Dib loaded;
  return loaded.LoadBmpFile(name) && As24Bit(loaded, out);
}

void MakeOutFolder() {
  // An existing "out" folder is kept. A failed creation is ignored, and the save that follows then
  // fails on its own.
  if (platform::ResolveExistingDirectory("out")) return;
  if (auto path = platform::ResolvePathForWriting("out")) {
    std::error_code error;
    std::filesystem::create_directory(*path, error);
  }
}

const uint8_t* PixelOrNull(const Dib* dib, int x, int y) {
  // Returns null for a missing image or a point beyond its width or height, so a smaller white
  // render counts as white past its edges. Assumes 24-bit rows and non-negative coordinates.
  if (!dib || x >= dib->width || y >= dib->height) return nullptr;
  return dib->RowFromTop(y) + x * 3;
}

// A missing white pixel counts as pure white, so without a white render the mask is just the black
// render's average brightness.
uint8_t MaskAt(const Dib& onBlack, const Dib* onWhite, int x, int y) {
  static constexpr uint8_t kWhite[3] = {255, 255, 255};
  const uint8_t* white = PixelOrNull(onWhite, x, y);
  return DerivedMaskValue(onBlack.RowFromTop(y) + x * 3, white ? white : kWhite);
}

// "bmpcut name,columns,rows" cuts the first cell into tiles named "_" + name + suffix. With 3 x 2
// tiles, tile (2, 1) of "map" is "_map21.bmp"; with 12 columns, tile (11, 1) is "_map11_1.bmp".
void CommandBmpCut() {
  const std::string name = ReadName();
  ExpectComma();
  const int32_t columns = EvalNumExpr();
  ExpectComma();
  const int32_t rows = EvalNumExpr();
  Sprite image;
  LoadImageJpegFallback(&image, name.c_str());
  if (!image.HasImage() || columns <= 0 || rows <= 0) return;
  // The width comes from the cell width, so only the first cell is cut. Integer division drops the
  // pixels left over at the right and bottom.
  const int tileWidth = image.GetCellWidth() / columns, tileHeight = image.dib.height / rows;
  const bool plainNames = columns <= kPlainTileNamesUpTo && rows <= kPlainTileNamesUpTo;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      Dib tile;
      // A failed allocation stops the cutting, and the tiles already saved stay.
      if (!tile.CreateEmptyDib(tileWidth, tileHeight, 24)) return;
      BitBlt(&tile, 0, 0, tileWidth, tileHeight, &image.dib, c * tileWidth, r * tileHeight);
      char suffix[32];
      std::snprintf(suffix, sizeof suffix, plainNames ? "%d%d.bmp" : "%d_%d.bmp", c, r);
      tile.SaveBmpFile("_" + name + suffix);
    }
  }
}

// "chainbmp" appends an image to the right of out.bmp, and the first call just saves the image as
// out.bmp.
void CommandChainBmp() {
  constexpr const char* kChain = "out.bmp";
  const std::string name = ReadName();
  Dib added;
  if (!added.LoadBmpFile(name)) return;
  if (!platform::FileExists(kChain)) {
    added.SaveBmpFile(kChain);
    return;
  }
  Dib chain, joined;
  if (!chain.LoadBmpFile(kChain)) return;
  // Rows neither image reaches stay black.
  if (!joined.CreateEmptyDib(chain.width + added.width, chain.height, 24)) return;
  BitBlt(&joined, 0, 0, chain.width, chain.height, &chain, 0, 0);
  BitBlt(&joined, chain.width, 0, added.width, added.height, &added, 0, 0);
  joined.SaveBmpFile(kChain);
}

// With crop, transparent borders are trimmed first. The result goes into the "out" folder under
// outName.
void WriteAlphaImage(const Dib& onBlack, const Dib* onWhite, bool crop, const std::string& outName) {
  int columns = 0, rows = 0;
  if (crop) FindAlphaCrop(onBlack, onWhite, &columns, &rows);
  Dib out;
  if (!MakeAlphaImage(onBlack, onWhite, columns, rows, &out)) return;
  MakeOutFolder();
  out.SaveBmpFile("out\\" + outName);
}

// The black and white renders come from the "b" and "w" folders under the same name, and nothing
// is cropped.
void CommandBw2a3() {
  const std::string name = ReadName();
  Dib onBlack, onWhite;
  if (!LoadBmp24("b\\" + name, &onBlack) || !LoadBmp24("w\\" + name, &onWhite)) return;
  WriteAlphaImage(onBlack, &onWhite, false, name);
}

// Mode 0 reads "<name>_b.bmp" and "<name>_w.bmp"; mode 1 reads only the black render and treats
// white as pure white. Both crop and write "<name>.bmp".
void MakeAlphaCropped(int mode) {
  const std::string name = ReadName();
  Dib onBlack, onWhite;
  if (!LoadBmp24(name + "_b.bmp", &onBlack)) return;
  if (mode == 0 && !LoadBmp24(name + "_w.bmp", &onWhite)) return;
  WriteAlphaImage(onBlack, mode == 0 ? &onWhite : nullptr, true, name + ".bmp");
}

void CommandBw2a() { MakeAlphaCropped(0); }
void CommandBw2a2() { MakeAlphaCropped(1); }

void CommandCreateDummy() {
  const std::string name = ReadName();
  Dib image;
  if (!image.CreateEmptyDib(kDummyWidth, kDummyHeight, 24)) return;
  FillDibRect(&image, 0, 0, kDummyWidth, kDummyHeight, kColorRefWhite);
  platform::FontRequest font;
  font.face = kDummyFace;
  font.height = 100;
  font.width = 50;
  font.weight = 1000;
  font.charset = 128;
  const uint32_t background = kColorRefWhite;
  DrawToolText(&image, 0, kDummyTextY, name, font, kColorRefBlack, &background);
  // The placeholder is saved under the name it shows.
  image.SaveBmpFile(name);
}

void CommandFont2Bmp() {
  const std::string face = ReadName();
  ExpectComma();
  const int32_t width = EvalNumExpr();
  ExpectComma();
  const int32_t height = EvalNumExpr();
  Dib strip;
  // Nothing is written when the size is rejected.
  if (MakeFontTestBitmap(face, width, height, &strip)) strip.SaveBmpFile("testfont.bmp");
}

void CommandGrpTest() {
  const std::string name = ReadName();
  Sprite image;
  LoadImageJpegFallback(&image, name.c_str());
  Dib pixels;
  if (!As24Bit(image.dib, &pixels)) return;
  // Only the top-left 640 x 480 of the picture is shown. The report is built from the whole
  // picture and written to out.txt.
  platform::BlitToWindow(mainWindow->window, 0, 0, std::min(pixels.width, kGrpTestWidth),
                         std::min(pixels.height, kGrpTestHeight), pixels.View(), 0, 0);
  platform::WriteFileAtomic("out.txt", GrpTestReport(pixels, name));
}

void CommandConvGif() { LoadPictureToBackground(ReadName().c_str()); }

const CommandBinding kImageToolCommands[] = {
    {"bmpcut", CommandBmpCut},
    {"chainbmp", CommandChainBmp},
    {"bw2a3", CommandBw2a3},
    {"bw2a", CommandBw2a},
    {"bw2a2", CommandBw2a2},
    {"createdummy", CommandCreateDummy},
    {"font2bmp", CommandFont2Bmp},
    {"grptest", CommandGrpTest},
    {"convgif", CommandConvGif},
};

}  // namespace

// The command table, exported under the shared CommandBindings type.
extern const CommandBindings imageToolCommands = kImageToolCommands;

// Identical pixels give 0. Otherwise the result is the average per-channel gain from black to
// white: black (10,10,10) with white (250,250,250) gives 720 / 3 = 240, and black 0 with white 255
// gives 255, which FindAlphaCrop treats as clear.
uint8_t DerivedMaskValue(const uint8_t* onBlack, const uint8_t* onWhite) {
  if (onBlack[0] == onWhite[0] && onBlack[1] == onWhite[1] && onBlack[2] == onWhite[2]) return 0;
  const int gained = (onWhite[0] + onWhite[1] + onWhite[2]) - (onBlack[0] + onBlack[1] + onBlack[2]);
  // A white render darker than the black one would go below 0.
  return static_cast<uint8_t>(std::clamp(gained / 3, 0, 255));
}

bool MakeAlphaImage(const Dib& onBlack, const Dib* onWhite, int columns, int rows, Dib* out) {
  // The output holds the colour on the left half and the mask on the right. The crop removes
  // `columns` from both sides but `rows` only from the top. A 100 x 50 render with columns 10 and
  // rows 5 gives 80 x 45 halves, an image 160 x 45.
  const int width = onBlack.width - 2 * columns, height = onBlack.height - rows;
  if (!onBlack.HasBitmap() || width < 1 || height < 1 || !out->CreateEmptyDib(2 * width, height, 24)) return false;
  for (int y = 0; y < height; ++y) {
    uint8_t* to = out->RowFromTop(y);
    // Colour is always taken from the black render.
    const uint8_t* colour = onBlack.RowFromTop(y + rows) + columns * 3;
    std::copy_n(colour, width * 3, to);
    for (int x = 0; x < width; ++x) {
      const uint8_t mask = MaskAt(onBlack, onWhite, x + columns, y + rows);
      uint8_t* p = to + (width + x) * 3;
      p[0] = p[1] = p[2] = mask;
    }
  }
  return true;
}

// Counts the matching pairs of fully clear columns at the left and right edges, and the clear rows
// at the top, where every mask value is 255.
void FindAlphaCrop(const Dib& onBlack, const Dib* onWhite, int* columns, int* rows) {
  const int width = onBlack.width, height = onBlack.height;
  auto columnClear = [&](int x) {
    for (int y = 0; y < height; ++y)
      if (MaskAt(onBlack, onWhite, x, y) != 255) return false;
    return true;
  };
  auto rowClear = [&](int y) {
    for (int x = 0; x < width; ++x)
      if (MaskAt(onBlack, onWhite, x, y) != 255) return false;
    return true;
  };
  int c = 0;
  // A wholly transparent render keeps its middle column and bottom row.
  while (c < (width - 1) / 2 && columnClear(c) && columnClear(width - 1 - c)) ++c;
  int t = 0;
  while (t < height - 1 && rowClear(t)) ++t;
  *columns = c;
  *rows = t;
}

std::string GrpTestReport(const Dib& image, std::string_view imageName) {
  // Counts each byte-to-byte difference along a row, per colour plane, at index d + 255 for d from
  // -255 to 255. The previous byte starts at 0 on each row, so a row's first byte counts as its
  // difference from 0.
  std::array<int64_t, 511> counts{};
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.RowFromTop(y);
    for (int plane = 0; plane < 3; ++plane) {
      int previous = 0;
      for (int x = 0; x < image.width; ++x) {
        const int byte = row[x * 3 + plane];
        ++counts[static_cast<size_t>(byte - previous + 255)];
        previous = byte;
      }
    }
  }
  std::string report;
  char line[600];
  // The name is cut to 512 bytes to fit the line buffer.
  std::snprintf(line, sizeof line, kReportTitle, std::string(imageName.substr(0, 512)).c_str());
  report += line;
  report += kLineEnd;
  for (int d = -255; d <= 255; ++d) {
    const int64_t count = counts[static_cast<size_t>(d + 255)];
    if (count == 0) continue;
    // Only differences that occur are listed, in ascending order.
    std::snprintf(line, sizeof line, "%d = %lld", d, static_cast<long long>(count));
    report += line;
    report += kLineEnd;
  }
  return report;
}

bool MakeFontTestBitmap(std::string_view face, int width, int height, Dib* out) {
  // The width limit keeps the strip, one cell per test character, within kMaxDibDimension.
  if (width <= 0 || height <= 0 || width > kMaxDibDimension / static_cast<int>(kFontTestCharacters.size())) return false;
  if (!out->CreateEmptyDib(static_cast<int>(kFontTestCharacters.size()) * width, height, 24)) return false;
  platform::FontRequest font;
  font.face = std::string(face);
  font.height = height;
  font.width = width;
  font.weight = 100;
  font.charset = 1;
  // The test characters are drawn in white with no background colour.
  DrawToolText(out, 0, 0, kFontTestCharacters, font, kColorRefWhite, nullptr);
  return true;
}
