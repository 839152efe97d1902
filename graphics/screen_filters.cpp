// Negative and monochrome filters over composed screen areas: a linear pass
// over the pixel block for the whole screen, row by row for a part of it.
#include "graphics/screen_filters.h"

#include <algorithm>

#include "graphics/dib.h"
#include "graphics/multiply_table.h"

int32_t negaMode = 0;
int32_t monoMode = 0;
int32_t monoTintBlue = 0;
int32_t monoTintGreen = 0;
int32_t monoTintRed = 0;

namespace {

constexpr int kNegativeBeforeTint = 1;
constexpr int kNegativeAfterTint = 2;

void InvertBytes(uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(255 - bytes[i]);
}

// The grey level times each tint channel, looked up once per call.
struct TintTables {
  uint8_t blue[256], green[256], red[256];
};

void BuildTintTables(TintTables& tables) {
  const int blue = std::clamp<int32_t>(monoTintBlue, 0, 255);
  const int green = std::clamp<int32_t>(monoTintGreen, 0, 255);
  const int red = std::clamp<int32_t>(monoTintRed, 0, 255);
  for (int g = 0; g < 256; ++g) {
    tables.blue[g] = MultiplyByTable(g, blue);
    tables.green[g] = MultiplyByTable(g, green);
    tables.red[g] = MultiplyByTable(g, red);
  }
}

void TintPixels(uint8_t* pixels, size_t count, const TintTables& tables) {
  for (size_t i = 0; i < count; ++i, pixels += 3) {
    const int g = (pixels[0] + pixels[1] + pixels[2]) / 3;
    pixels[0] = tables.blue[g];
    pixels[1] = tables.green[g];
    pixels[2] = tables.red[g];
  }
}

}  // namespace

void ApplyScreenFilters(Dib* surface, int left, int top, int width, int height) {
  if (negaMode == 0 && monoMode == 0) return;
  if (surface == nullptr || !surface->HasBitmap() || surface->BitCount() != 24) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  width = std::min(width, surface->width - left);
  height = std::min(height, surface->height - top);
  if (width < 1 || height < 1) return;

  TintTables tables;
  if (monoMode) BuildTintTables(tables);
  const size_t stride = static_cast<size_t>(surface->Stride());
  // Without row padding the whole bitmap is one run of pixels.
  const bool onePass = left == 0 && top == 0 && width == surface->width && height == surface->height &&
                       stride == static_cast<size_t>(width) * 3;
  const size_t runs = onePass ? 1 : static_cast<size_t>(height);
  const size_t runPixels = onePass ? static_cast<size_t>(width) * height : static_cast<size_t>(width);
  for (size_t run = 0; run < runs; ++run) {
    uint8_t* start = onePass ? surface->bits : surface->RowFromTop(top + static_cast<int>(run)) + left * 3;
    if (negaMode == kNegativeBeforeTint) InvertBytes(start, runPixels * 3);
    if (monoMode) TintPixels(start, runPixels, tables);
    if (negaMode == kNegativeAfterTint) InvertBytes(start, runPixels * 3);
  }
}
