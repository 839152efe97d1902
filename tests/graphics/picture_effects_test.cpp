// The pure parts of the screen effects, overlays, layer slots, exports and
// tools, in process: number coverage through a stand-in text renderer, the
// gradient's edge cases, both stretch modes, shake offsets, layer timer
// turns and Finalize rounds, the export clamps and the font strip's layout.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/kernels/blend_rows.h"
#include "graphics/compositor_seams.h"
#include "graphics/dirty_rect.h"
#include "graphics/image_tools.h"
#include "graphics/layer_plugins.h"
#include "graphics/layer_state.h"
#include "graphics/multiply_table.h"
#include "graphics/overlays.h"
#include "graphics/screen_effects.h"
#include "graphics/layer_screen_filters.h"
#include "graphics/shared_surfaces.h"
#include "graphics/stretch_blt.h"
#include "platform/glyph_rasterizer.h"
#include "platform/ombrel_plugin_abi.h"
#include "tests/graphics/graphics_test_support.h"
#include "tests/graphics/kernel_levels.h"

namespace {

using gfxtest::Bgr;
using platform::ImageView;

constexpr Bgr kBlackPixel{0, 0, 0};
constexpr Bgr kWhitePixel{255, 255, 255};

class PictureEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfxtest::PrepareGraphics(64, 48);
    ResetCompositorSeams();
    ResetLayerState();
    gfxtest::MakeSurface(sharedSurfaces.newSurface, 64, 48, kBlackPixel);
    gfxtest::MakeSurface(sharedSurfaces.tempSurface, 64, 48, kBlackPixel);
  }
  void TearDown() override {
    ResetCompositorSeams();
    ResetLayerState();
    for (Sprite& s : sharedSurfaces.sprites) s.ResetSprite();
    std::memset(layerState.spriteVisible, 0, sizeof layerState.spriteVisible);
    for (LayerSlot& slot : layerSlots) slot = LayerSlot{};
  }
};

// The text side's TextOut as a stand-in: every character but a blank inks
// its whole cell, or only the centre pixel of each 3 x 3 block.
bool centresOnly = false;
platform::FontRequest lastFont;
void InkCells(Sprite* target, int x, int y, const char* text, const platform::FontRequest& font, uint32_t ink) {
  lastFont = font;
  EXPECT_EQ(ink, 0xFFFFFFu);
  for (int i = 0; text[i]; ++i) {
    if (text[i] == ' ') continue;
    for (int row = 0; row < font.height; ++row)
      for (int column = 0; column < font.width; ++column) {
        const int px = x + i * font.width + column, py = y + row;
        if (px >= target->dib.width || py >= target->dib.height) continue;
        if (centresOnly && (column % 3 != 1 || row % 3 != 1)) continue;
        gfxtest::SetPixel(*target, px, py, kWhitePixel);
      }
  }
}

TEST_F(PictureEffectsTest, NumbersShowThreeDigitsFilteredFromTheTripleSizeRendering) {
  compositorSeams.drawTextOnSurface = InkCells;
  overlays.numberOverlays.x[4] = 10, overlays.numberOverlays.y[4] = 20, overlays.numberOverlays.digitWidth[4] = 4;
  overlays.numberOverlays.height[4] = 5, overlays.numberOverlays.value[4] = 7,
  overlays.numberOverlays.colour[4] = 0xFF0000;
  gfxtest::SetPixel(sharedSurfaces.newSurface, 19, 22, Bgr{0, 0, 200});
  DrawNumberOverlays(InclusiveRect{0, 0, 64, 48});
  // "  7": two blank cells, then the digit over columns 8..11 of the box.
  EXPECT_EQ(gfxtest::PixelAt(sharedSurfaces.newSurface, 17, 22), kBlackPixel);
  EXPECT_EQ(gfxtest::PixelAt(sharedSurfaces.newSurface, 18, 20), (Bgr{0, 0, 255}));
  EXPECT_EQ(gfxtest::PixelAt(sharedSurfaces.newSurface, 21, 24), (Bgr{0, 0, 255}));
  EXPECT_EQ(gfxtest::PixelAt(sharedSurfaces.newSurface, 22, 22), kBlackPixel);
  EXPECT_EQ(gfxtest::PixelAt(sharedSurfaces.newSurface, 21, 25), kBlackPixel);
  EXPECT_EQ(lastFont.face, "\x82l\x82r \x83S\x83V\x83" "b\x83N");
  EXPECT_EQ(lastFont.height, 15);
  EXPECT_EQ(lastFont.width, 12);
  EXPECT_EQ(lastFont.weight, 400);

  // Only the centre of each block inked: coverage 4 * 255 / 16 = 63.
  centresOnly = true;
  gfxtest::MakeSurface(sharedSurfaces.newSurface, 64, 48, Bgr{0, 0, 200});
  DrawNumberOverlays(InclusiveRect{0, 0, 64, 48});
  centresOnly = false;
  EXPECT_EQ(gfxtest::PixelAt(sharedSurfaces.newSurface, 18, 20),
            (Bgr{0, 0, static_cast<uint8_t>(MultiplyByTable(192, 200) + 63)}));

  // A box off the screen's edges draws what is on it and nothing past it.
  for (int x : {-30, 60}) {
    overlays.numberOverlays.x[4] = x;
    DrawNumberOverlays(InclusiveRect{0, 0, 64, 48});
  }
  EXPECT_EQ(NumberCoverage(sharedSurfaces.tempSurface, 1000, 1000), 0);
}

TEST_F(PictureEffectsTest, GradationEdgeCases) {
  // A mask-layout image: the key on one row gives colour 1 there, and the
  // mask pixel a cell to the right gets the mask value.
  Sprite& s = sharedSurfaces.sprites[2];
  gfxtest::MakeSurface(s, 8, 4, kWhitePixel);
  s.transMode = kTransColourAndMask;
  gfxtest::SetPixel(s, 1, 2, Bgr{3, 2, 1});
  ApplySpriteRgbGradation(&s, 10, 20, 30, 40, 50, 60, 1, 2, 3, 77);
  EXPECT_EQ(gfxtest::PixelAt(s, 1, 2), (Bgr{30, 20, 10}));
  EXPECT_EQ(gfxtest::PixelAt(s, 5, 2), (Bgr{77, 77, 77}));
  // Keys in the last column of an opaque image have no mask pixel to mark.
  gfxtest::MakeSurface(s, 4, 4, kWhitePixel);
  s.transMode = kTransOpaque;
  gfxtest::SetPixel(s, 3, 0, Bgr{3, 2, 1});
  gfxtest::SetPixel(s, 3, 3, Bgr{3, 2, 1});
  ApplySpriteRgbGradation(&s, 0, 0, 0, 255, 255, 255, 1, 2, 3, 9);
  EXPECT_EQ(gfxtest::PixelAt(s, 3, 0), kBlackPixel);
  EXPECT_EQ(gfxtest::PixelAt(s, 3, 3), kWhitePixel);
  EXPECT_EQ(gfxtest::PixelAt(s, 0, 0), kWhitePixel);
  ApplySpriteRgbGradation(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

TEST_F(PictureEffectsTest, StretchModes) {
  Sprite from, to;
  gfxtest::MakeSurface(from, 4, 2, kBlackPixel);
  for (int x = 0; x < 4; ++x) gfxtest::SetPixel(from, x, 0, Bgr{static_cast<uint8_t>(x * 60), 0, 0});
  gfxtest::SetPixel(from, 1, 1, Bgr{0, 255, 0});
  // HALFTONE: equal sizes copy, halving averages 2 x 2 blocks (rounded).
  gfxtest::MakeSurface(to, 4, 2, kWhitePixel);
  HalftoneStretch(to.dib.View(), 0, 0, 4, 2, from.dib.View(), 0, 0, 4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(gfxtest::PixelAt(to, x, y), gfxtest::PixelAt(from, x, y));
  gfxtest::MakeSurface(to, 2, 1, kWhitePixel);
  HalftoneStretch(to.dib.View(), 0, 0, 2, 1, from.dib.View(), 0, 0, 4, 2);
  EXPECT_EQ(gfxtest::PixelAt(to, 0, 0), (Bgr{15, 64, 0}));   // (0 + 60) / 2 = 30, then / 2; green 255 / 4
  EXPECT_EQ(gfxtest::PixelAt(to, 1, 0), (Bgr{75, 0, 0}));    // (120 + 180) / 2 = 150, then / 2
  // A rectangle reaching out of its image draws nothing.
  HalftoneStretch(to.dib.View(), 0, 0, 2, 1, from.dib.View(), 1, 0, 4, 2);
  EXPECT_EQ(gfxtest::PixelAt(to, 1, 0), (Bgr{75, 0, 0}));

  // Nearest: doubling repeats every pixel; the target is clipped.
  gfxtest::MakeSurface(to, 8, 4, kWhitePixel);
  StretchImageNearest(to.dib.View(), -2, 0, 8, 4, from.dib.View(), 0, 0, 4, 2);
  EXPECT_EQ(gfxtest::PixelAt(to, 0, 0), gfxtest::PixelAt(from, 1, 0));
  EXPECT_EQ(gfxtest::PixelAt(to, 0, 3), (Bgr{0, 255, 0}));
  EXPECT_EQ(gfxtest::PixelAt(to, 5, 0), gfxtest::PixelAt(from, 3, 0));
  EXPECT_EQ(gfxtest::PixelAt(to, 6, 0), kWhitePixel);
}

TEST(ScreenEffectsTest, ShakeOffsetsAndPanoramaInsets) {
  const int expected[16] = {0, 4, 8, 12, 16, 12, 8, 4, 0, -4, -8, -12, -16, -12, -8, -4};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(DecayingQuakeOffset(1, 4, k), expected[k]) << k;
  // Each later cycle swings less: a = 2 gives 32 first, then 16.
  EXPECT_EQ(DecayingQuakeOffset(2, 4, 4), 32);
  EXPECT_EQ(DecayingQuakeOffset(2, 4, 20), 16);
  EXPECT_EQ(DecayingQuakeOffset(3, 3, 12), -36);
  EXPECT_EQ(PanoramaInset(320, 640), 0);
  EXPECT_EQ(PanoramaInset(0, 640), 26);
  EXPECT_EQ(PanoramaInset(639, 640), 26);
  uint8_t bytes[3] = {0, 200, 250};
  BrightenBytes(bytes, 3, 40);
  EXPECT_EQ(bytes[0], 40);
  EXPECT_EQ(bytes[1], 240);
  EXPECT_EQ(bytes[2], 255);
}

// Layer entry points standing in for a plug-in's.
std::vector<std::string> layerCalls;
int timerResult = 0;
int TimerEntry() {
  layerCalls.push_back("Timer");
  return timerResult;
}
void FinalizeEntry() { layerCalls.push_back("Finalize"); }
void InitializeEntry(const char* parameters) { layerCalls.push_back(std::string("Initialize ") + parameters); }

TEST_F(PictureEffectsTest, LayerTimerTurns) {
  layerSlots[3].Timer = TimerEntry;
  layerSlots[3].interval = 30;
  layerSlots[4].Timer = TimerEntry;  // interval 0: never a turn
  for (int n : {7, 8}) std::strcpy(layerState.spriteNames[n], "*3");
  std::strcpy(layerState.spriteNames[9], "*4");
  std::strcpy(layerState.spriteNames[10], "*x3");  // not a slot
  std::strcpy(layerState.spriteNames[11], "*32");
  for (int n : {7, 8, 9, 10, 11}) layerState.spriteVisible[n] = 1;
  layerCalls.clear();
  ClearDirtyRect();
  EXPECT_FALSE(RunLayerTimers(30));  // 0 + 30 is not before 30
  EXPECT_TRUE(layerCalls.empty());
  EXPECT_FALSE(RunLayerTimers(31));  // two sprites of slot 3: one turn
  EXPECT_EQ(layerCalls, std::vector<std::string>{"Timer"});
  EXPECT_EQ(layerSlots[3].lastTime, 31u);
  EXPECT_TRUE(IsDirtyRectEmpty());
  timerResult = 1;
  EXPECT_TRUE(RunLayerTimers(62));
  EXPECT_EQ(dirtyRect.right, 63);
  EXPECT_EQ(dirtyRect.bottom, 47);
  timerResult = 0;
  // Hidden sprites get no turn.
  layerState.spriteVisible[7] = layerState.spriteVisible[8] = 0;
  layerCalls.clear();
  EXPECT_FALSE(RunLayerTimers(1000));
  EXPECT_TRUE(layerCalls.empty());
  layerState.spriteVisible[7] = 1;
  // Compared unsigned, as the engine always did: the sum wraps past 0.
  layerSlots[3].lastTime = 0xFFFFFFF0u;
  RunLayerTimers(0xFFFFFFFFu);
  EXPECT_EQ(layerCalls.size(), 1u);
  EXPECT_EQ(LayerSlotOfSprite(10), -1);
  EXPECT_EQ(LayerSlotOfSprite(11), -1);
  EXPECT_EQ(LayerSlotOfSprite(7), 3);
  EXPECT_FALSE(DrawLayerPlugin(40, sharedSurfaces.newSurface.dib.bits, 0, 0, 1, 1));
}

TEST_F(PictureEffectsTest, FinalizeRunsOncePerRound) {
  layerSlots[0].Finalize = FinalizeEntry;
  layerSlots[5].Finalize = FinalizeEntry;
  layerSlots[5].Initialize = InitializeEntry;
  layerSlots[5].parameters = "p";
  layerCalls.clear();
  InitializeLayers();
  FinalizeLayers();
  FinalizeLayers();  // as an error raised while ending would
  EXPECT_EQ(layerCalls, (std::vector<std::string>{"Initialize p", "Finalize", "Finalize"}));
  InitializeLayers();
  InitializeLayers();  // a full restart initialises again without a Finalize
  FinalizeLayers();
  EXPECT_EQ(layerCalls.size(), 7u);
}

TEST_F(PictureEffectsTest, ExportsClampAndGuard) {
  Sprite& s = sharedSurfaces.sprites[6];
  gfxtest::MakeSurface(s, 800, 10, kWhitePixel);
  s.transMode = kTransColourAndMask;
  s.cellCount = 4;
  int cw = -1, h = -1, n = -1;
  GetSpriteData(6, &cw, &h, &n);
  EXPECT_EQ(cw, 100);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(n, 4);
  GetSpriteData(1000, &cw, &h, &n);
  EXPECT_EQ(cw + h + n, 0);
  gfxtest::MakeSurface(sharedSurfaces.displaySurface, 64, 48, kBlackPixel);
  for (auto [cell, alpha, keptCell, keptAlpha] : {std::array{9, 300, 3, 255}, std::array{-2, -5, 0, 0}}) {
    DrawSP(6, cell, alpha, 0, 0);
    EXPECT_EQ(s.cell, keptCell);
    EXPECT_EQ(s.alpha, keptAlpha);
  }
  RenderSprite(6, -3, 0, 0, 400);
  EXPECT_EQ(s.cell, 0);
  EXPECT_EQ(s.alpha, 400);
  DrawSP(-1, 0, 0, 0, 0);
  BltSpriteTo(nullptr, 6);
  FreeDIB(nullptr);
  DibInfo zero{};
  FreeDIB(&zero);
  EXPECT_EQ(zero.bits, nullptr);

  // The font face: at most 255 bytes and a NUL; the index only when listed.
  static std::string face(300, 'f');
  compositorSeams.nextFontFace = [] { return face.c_str(); };
  compositorSeams.fontMenuIndex = [](const char* name) { return name[0] == 'g' ? 2 : -1; };
  char name[256];
  int index = 9;
  OmbrGetFontType(name, &index);
  EXPECT_EQ(std::string(name), std::string(255, 'f'));
  EXPECT_EQ(index, 9);
  face = "gothic";
  OmbrGetFontType(name, &index);
  EXPECT_EQ(index, 2);
  sharedSurfaces.displaySurface.ReleaseSpriteSurface();
}

// A rasteriser whose every glyph inks the pixel at (1, 2) of its cell and
// that records what it was asked for.
std::vector<uint16_t> renderedCodes;
platform::FontRequest requestedFont;
uint8_t inkPixel = 255;
platform::GlyphInk glyph{0, 1, 2, 1, 1, 1, &inkPixel};
platform::RasterFont* FakeCreateFont(const platform::FontRequest& request) {
  requestedFont = request;
  return reinterpret_cast<platform::RasterFont*>(&requestedFont);
}
void FakeDestroyFont(platform::RasterFont*) {}
const platform::GlyphInk* FakeRenderGlyph(platform::RasterFont*, uint16_t code) {
  renderedCodes.push_back(code);
  return &glyph;
}

TEST(ImageToolsTest, FontStripPlacesEachCharacterInItsCell) {
  const platform::GlyphRasterizer saved = platform::glyphRasterizer;
  platform::glyphRasterizer = {FakeCreateFont, FakeDestroyFont, FakeRenderGlyph, nullptr};
  Dib strip;
  ASSERT_TRUE(MakeFontTestBitmap("face", 6, 10, &strip));
  platform::glyphRasterizer = saved;
  EXPECT_EQ(strip.width, 57 * 6);
  EXPECT_EQ(strip.height, 10);
  EXPECT_EQ(requestedFont.face, "face");
  EXPECT_EQ(requestedFont.height, 10);
  EXPECT_EQ(requestedFont.width, 6);
  EXPECT_EQ(requestedFont.weight, 100);
  EXPECT_EQ(requestedFont.charset, 1);
  ASSERT_EQ(renderedCodes.size(), 57u);
  int inked = 0;
  for (int i = 0; i < 57; ++i) {
    EXPECT_EQ(renderedCodes[i], static_cast<unsigned char>(kFontTestCharacters[i])) << i;
    EXPECT_EQ(strip.RowFromTop(2)[(i * 6 + 1) * 3], 255) << i;
    for (int x = i * 6; x < i * 6 + 6; ++x)
      for (int y = 0; y < 10; ++y) inked += strip.RowFromTop(y)[x * 3] != 0;
  }
  EXPECT_EQ(inked, 57);
  EXPECT_EQ(std::string(kFontTestCharacters.substr(37)), "'.?!+-=*/<>[]^\\%&$\":");
  EXPECT_FALSE(MakeFontTestBitmap("face", 0, 10, &strip));
}

TEST(ImageToolsTest, MaskValuesAndCrop) {
  const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, grey[3] = {100, 100, 100}, dark[3] = {10, 10, 10};
  EXPECT_EQ(DerivedMaskValue(black, white), 255);
  EXPECT_EQ(DerivedMaskValue(grey, grey), 0);
  EXPECT_EQ(DerivedMaskValue(grey, dark), 0);  // darker on white: kept at 0
  EXPECT_EQ(DerivedMaskValue(black, grey), 100);
  // A wholly transparent render keeps one column and one row.
  Dib onBlack;
  ASSERT_TRUE(onBlack.CreateEmptyDib(5, 3, 24));
  int columns = -1, rows = -1;
  FindAlphaCrop(onBlack, nullptr, &columns, &rows);
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(rows, 2);
  Dib out;
  ASSERT_TRUE(MakeAlphaImage(onBlack, nullptr, columns, rows, &out));
  EXPECT_EQ(out.width, 2);
  EXPECT_EQ(out.height, 1);
  // The report of a 640 x 480 black image: every difference is 0.
  Dib black640;
  ASSERT_TRUE(black640.CreateEmptyDib(640, 480, 24));
  EXPECT_EQ(GrpTestReport(black640, "k"), "\"k\" \x89\xF0\x90\xCD\x8C\x8B\x89\xCA\r\n0 = 921600\r\n");
}

}  // namespace

namespace {

// The tint at every kernel level against the multiply table, for every grey
// sum and every tint, in whole-screen and row passes. The 772-pixel rows
// have no padding, so the whole screen is one run whose length is no multiple
// of the vector steps; the 700-pixel row passes leave short ends too, and the
// 768-pixel ones are whole vector steps that end at the bitmap's last byte.
class ScreenFiltersTest : public gfxtest::KernelLevelTest {
 protected:
  bool ProcessorRuns(BlendKernels level) const override { return ProcessorRunsScreenFilters(level); }
};

TEST_P(ScreenFiltersTest, TintMatchesTheTable) {
  constexpr int kWidth = 772, kHeight = 3;
  gfxtest::PrepareGraphics(kWidth, kHeight);
  Sprite picture;
  gfxtest::MakeSurface(picture, kWidth, kHeight, kBlackPixel);
  uint32_t seed = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245 + 12345;
      const Bgr every{static_cast<uint8_t>(std::min(x, 255)), static_cast<uint8_t>(std::clamp(x - 255, 0, 255)),
                      static_cast<uint8_t>(std::clamp(x - 510, 0, 255))};
      gfxtest::SetPixel(picture, x, y,
                        y == 0 ? every : Bgr{uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24)});
    }
  const size_t bytes = static_cast<size_t>(picture.dib.Stride()) * kHeight;
  const int32_t savedMono = layerState.scene.monoMode;
  layerState.scene.monoMode = 1;
  // Every tint: the vector forms turn each into a multiplier of its own, and
  // a tint of 255 into a lane of its own.
  for (int tint = 0; tint <= 255; ++tint) {
    layerState.monoTintBlue = tint, layerState.monoTintGreen = 255 - tint, layerState.monoTintRed = (tint * 7) & 255;
    const int tints[3] = {layerState.monoTintBlue, layerState.monoTintGreen, layerState.monoTintRed};
    for (auto [left, width] : {std::pair{0, kWidth}, std::pair{5, 700}, std::pair{4, 768}}) {
      Sprite filtered;
      filtered.CreateSurface(kWidth, kHeight, 24);
      std::memcpy(filtered.dib.bits, picture.dib.bits, bytes);
      std::vector<uint8_t> expected(picture.dib.bits, picture.dib.bits + bytes);
      for (int y = 0; y < kHeight; ++y)
        for (int x = left; x < left + width; ++x) {
          uint8_t* p = expected.data() + (picture.dib.RowFromTop(y) - picture.dib.bits) + x * 3;
          const int grey = (p[0] + p[1] + p[2]) / 3;
          for (int c = 0; c < 3; ++c) p[c] = MultiplyByTable(grey, tints[c]);
        }
      ApplyScreenFilters(&filtered.dib, left, 0, width, kHeight);
      const auto wrong = std::mismatch(expected.begin(), expected.end(), filtered.dib.bits);
      EXPECT_TRUE(wrong.first == expected.end())
          << "tint " << tint << " left " << left << ": byte " << (wrong.first - expected.begin());
    }
  }
  layerState.scene.monoMode = savedMono;
}

INSTANTIATE_TEST_SUITE_P(Kernels, ScreenFiltersTest, gfxtest::EveryKernelLevel(), gfxtest::KernelLevelTestName);

}  // namespace
