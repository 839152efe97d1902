// Bars and three-digit numbers drawn into newSurface by every composition
// that reaches them, and the key-colour gradient of sp_rgb_gradation.
#include "graphics/overlays.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "graphics/bit_blt.h"
#include "graphics/color_ref.h"
#include "graphics/compositor_seams.h"
#include "graphics/multiply_table.h"
#include "graphics/shared_surfaces.h"
#include "graphics/texts.h"

// Free from the start, before any reset runs.
BarOverlays barOverlays = [] {
  BarOverlays bars{};
  std::fill(std::begin(bars.x), std::end(bars.x), kOverlayFree);
  return bars;
}();
NumberOverlays numberOverlays = [] {
  NumberOverlays numbers{};
  std::fill(std::begin(numbers.x), std::end(numbers.x), kOverlayFree);
  return numbers;
}();

namespace {

constexpr const char* kNumberFace = kMsGothicFace;
constexpr int32_t kNumberWeight = 400;
constexpr int32_t kShiftJisCharset = 128;
constexpr int kDigits = 3;
constexpr int kSupersample = 3;
constexpr int kLargestCell = 1 << 20;

// The skip test of the overlays: the box (x, y)-(x + width, y + height)
// misses the rectangle only when it lies wholly beyond one of its edges.
bool Misses(const InclusiveRect& rect, int64_t x, int64_t y, int64_t width, int64_t height) {
  return rect.left > x + width || rect.top > y + height || rect.right < x || rect.bottom < y;
}

int Blue(const Sprite& s, int x, int y) {
  if (x < 0 || y < 0 || x >= s.dib.width || y >= s.dib.height) return 0;
  return s.dib.RowFromTop(y)[x * 3];
}

}  // namespace

void ClearBarOverlays() { std::fill(std::begin(barOverlays.x), std::end(barOverlays.x), kOverlayFree); }
void ClearNumberOverlays() { std::fill(std::begin(numberOverlays.x), std::end(numberOverlays.x), kOverlayFree); }

void DrawBarOverlays(const InclusiveRect& rect) {
  if (!newSurface.HasImage() || newSurface.dib.BitCount() != 24) return;
  const BarOverlays& bars = barOverlays;
  for (int n = 0; n < kOverlayCount; ++n) {
    if (bars.x[n] == kOverlayFree) continue;
    if (Misses(rect, bars.x[n], bars.y[n], bars.width[n], bars.height[n])) continue;
    // A bar without a maximum has no length to show.
    if (bars.max[n] <= 0) continue;
    const int64_t length = int64_t{bars.value[n]} * bars.width[n] / bars.max[n];
    if (length <= 0) continue;
    const int64_t right = std::min<int64_t>(int64_t{bars.x[n]} + length, INT32_MAX);
    const int64_t bottom = std::min<int64_t>(int64_t{bars.y[n]} + bars.height[n], INT32_MAX);
    FillDibRect(&newSurface.dib, bars.x[n], bars.y[n], static_cast<int>(right), static_cast<int>(bottom),
                ColorRefFromRgb(bars.colour[n]));
  }
}

platform::FontRequest NumberOverlayFont(int digitWidth, int height) {
  platform::FontRequest font;
  font.face = kNumberFace;
  font.height = kSupersample * height;
  font.width = kSupersample * digitWidth;
  font.weight = kNumberWeight;
  font.charset = kShiftJisCharset;
  return font;
}

int NumberCoverage(const Sprite& rendering, int c, int r) {
  static constexpr int kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  const int x0 = kSupersample * c, y0 = kSupersample * r;
  int sum = 0;
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx) sum += kWeights[dy][dx] * Blue(rendering, x0 + dx, y0 + dy);
  return sum / 16;
}

void DrawNumberOverlays(const InclusiveRect& rect) {
  if (!newSurface.HasImage() || newSurface.dib.BitCount() != 24) return;
  if (!tempSurface.HasImage() || tempSurface.dib.BitCount() != 24) return;
  const NumberOverlays& numbers = numberOverlays;
  for (int n = 0; n < kOverlayCount; ++n) {
    if (numbers.x[n] == kOverlayFree) continue;
    const int x = numbers.x[n], y = numbers.y[n];
    if (Misses(rect, x, y, int64_t{4} * numbers.digitWidth[n], numbers.height[n])) continue;
    if (numbers.digitWidth[n] <= 0 || numbers.height[n] <= 0) continue;
    // Beyond this the rendering lies off any screen anyway; the cut keeps the
    // threefold sizes from overflowing.
    const int digitWidth = std::min(numbers.digitWidth[n], kLargestCell);
    const int height = std::min(numbers.height[n], kLargestCell);

    char text[16];
    std::snprintf(text, sizeof text, "%3d", numbers.value[n]);
    FillDibRect(&tempSurface.dib, 0, 0, kSupersample * kDigits * digitWidth, kSupersample * height, kColorRefBlack);
    compositorSeams.drawTextOnSurface(&tempSurface, 0, 0, text, NumberOverlayFont(digitWidth, height),
                                      kColorRefWhite);

    // The box is cut to newSurface, so a number partly off the screen never
    // writes outside it.
    const int colour[3] = {numbers.colour[n] & 0xFF, (numbers.colour[n] >> 8) & 0xFF,
                           (numbers.colour[n] >> 16) & 0xFF};
    const int firstColumn = std::max(0, -x), lastColumn = std::min(kDigits * digitWidth, newSurface.dib.width - x);
    const int firstRow = std::max(0, -y), lastRow = std::min(height, newSurface.dib.height - y);
    for (int r = firstRow; r < lastRow; ++r) {
      uint8_t* row = newSurface.dib.RowFromTop(y + r);
      for (int c = firstColumn; c < lastColumn; ++c) {
        const int a = NumberCoverage(tempSurface, c, r);
        if (a == 0) continue;
        uint8_t* p = row + (x + c) * 3;
        for (int k = 0; k < 3; ++k)
          p[k] = static_cast<uint8_t>(std::min(255, MultiplyByTable(255 - a, p[k]) + MultiplyByTable(a, colour[k])));
      }
    }
  }
}

void ApplySpriteRgbGradation(Sprite* target, int r1, int g1, int b1, int r2, int g2, int b2, int keyR, int keyG,
                             int keyB, int maskValue) {
  if (target == nullptr || !target->HasImage() || target->dib.BitCount() != 24) return;
  Dib& dib = target->dib;
  const int cellWidth = std::min(target->GetCellWidth(), dib.width);
  auto isKey = [&](const uint8_t* p) { return p[0] == (keyB & 0xFF) && p[1] == (keyG & 0xFF) && p[2] == (keyR & 0xFF); };
  int first = -1, last = -1;
  for (int y = 0; y < dib.height; ++y) {
    const uint8_t* row = dib.RowFromTop(y);
    for (int x = 0; x < cellWidth; ++x) {
      if (!isKey(row + x * 3)) continue;
      if (first < 0) first = y;
      last = y;
      break;
    }
  }
  if (first < 0) return;
  // A key colour on one row only has no span to run over: it takes colour 1.
  const int span = last - first;
  const uint8_t mask = static_cast<uint8_t>(maskValue);
  for (int y = first; y <= last; ++y) {
    const int i = y - first;
    // Wide arithmetic, so out-of-range colours wrap to a byte instead of overflowing.
    auto mix = [&](int64_t from, int64_t to) {
      return static_cast<uint8_t>(span == 0 ? from : ((span - i) * from + i * to) / span);
    };
    const uint8_t red = mix(r1, r2), green = mix(g1, g2), blue = mix(b1, b2);
    uint8_t* row = dib.RowFromTop(y);
    for (int x = 0; x < cellWidth; ++x) {
      uint8_t* p = row + x * 3;
      if (!isKey(p)) continue;
      p[0] = blue, p[1] = green, p[2] = red;
      // Images without a mask half have nothing to the right to mark.
      if (x + cellWidth < dib.width) {
        uint8_t* m = row + (x + cellWidth) * 3;
        m[0] = m[1] = m[2] = mask;
      }
    }
  }
}
