// The pending redraw rectangle: the union of every area a command touched
// since the last display command, kept inside the screen.
#include "graphics/dirty_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/main_window.h"
#include "graphics/layer_state.h"
#include "graphics/shared_surfaces.h"

InclusiveRect dirtyRect;

namespace {

// Edges far off the screen stay far off instead of wrapping onto it.
int Saturated(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max()));
}

}  // namespace

void AddDirtyRect(int left, int top, int right, int bottom) {
  if (IsDirtyRectEmpty()) {
    dirtyRect = InclusiveRect{left, top, right, bottom};
  } else {
    dirtyRect.left = std::min(dirtyRect.left, left);
    dirtyRect.top = std::min(dirtyRect.top, top);
    dirtyRect.right = std::max(dirtyRect.right, right);
    dirtyRect.bottom = std::max(dirtyRect.bottom, bottom);
  }
  if (dirtyRect.left < 0) dirtyRect.left = 0;
  if (dirtyRect.top < 0) dirtyRect.top = 0;
  if (dirtyRect.right > screenWidth - 1) dirtyRect.right = screenWidth - 1;
  if (dirtyRect.bottom > screenHeight - 1) dirtyRect.bottom = screenHeight - 1;
}

void AddImageDirtyRect(const Sprite& image, int x, int y) {
  AddDirtyRect(x, y, Saturated(int64_t{x} + image.GetCellWidth() + 1), Saturated(int64_t{y} + image.dib.height + 1));
}

void AddSpriteDirtyRect(int n) { AddImageDirtyRect(sprites[n], spriteX[n], spriteY[n]); }

void AddSprite2DirtyRect(int n) {
  const Sprite2& record = sprites2[n];
  const int64_t scaledWidth = int64_t{record.xScale} * record.sprite.GetCellWidth() / 100;
  const int64_t scaledHeight = int64_t{record.yScale} * record.sprite.dib.height / 100;
  // The diagonal bounds the image at any angle.
  const double diagonal =
      std::sqrt(static_cast<double>(scaledWidth * scaledWidth + scaledHeight * scaledHeight)) + 1.0;
  const int half = static_cast<int>(std::min(diagonal, 1e9)) / 2;
  AddDirtyRect(Saturated(int64_t{record.x} - half), Saturated(int64_t{record.y} - half),
               Saturated(int64_t{record.x} + half), Saturated(int64_t{record.y} + half));
}

void ClearDirtyRect() { dirtyRect = InclusiveRect{}; }

void AddWholeScreenDirtyRect() { AddDirtyRect(0, 0, screenWidth - 1, screenHeight - 1); }
