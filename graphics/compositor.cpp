// The compositor: rebuilds one rectangle of newSurface from the background,
// the sprites, the standing images, the filters, overlays and the text window.
#include <algorithm>
#include <cstdlib>

#include "graphics/bit_blt.h"
#include "graphics/compositor_seams.h"
#include "graphics/layer_plugins.h"
#include "graphics/layer_state.h"
#include "graphics/screen_filters.h"
#include "graphics/shared_surfaces.h"
#include "shell/main_window.h"

namespace {

constexpr int kLowSpriteLimit = 10;  // sprites below this go with an erased text window

bool TextWindowErased() { return *compositorSeams.textWindowErased != 0; }
bool TextWindowVisible() { return *compositorSeams.textWindowVisible != 0; }

// Whether the numbered-sprite passes draw sprite n at all.
bool NumberedSpriteDrawn(int n) {
  if (spriteNames[n][0] == '\0' || spriteVisible[n] == 0) return false;
  if (n >= hiddenSpriteFirst && n <= hiddenSpriteLast) return false;
  return !(lowSpritesWithWindow && n < kLowSpriteLimit && TextWindowErased());
}

bool StandingImagesDrawn() { return !allSpritesHidden || noEraseStanding; }

bool CoversScreen(const Sprite& image, int x, int y) {
  return image.transMode == kTransOpaque && x <= 0 && y <= 0 && x + image.GetCellWidth() >= screenWidth &&
         y + image.dib.height >= screenHeight;
}

// The standing-image slots in drawing order (bottom first); -1 draws nothing.
// Only the letters before the order's end count.
void StandingDrawOrder(int (&slots)[kStandingCount]) {
  if (standingOrder[0] == '\0') {
    for (int i = 0; i < kStandingCount; ++i) slots[i] = i;
    return;
  }
  int length = 0;
  while (length < kStandingCount && standingOrder[length] != '\0') ++length;
  for (int i = 0; i < kStandingCount; ++i) {
    const int letter = kStandingCount - 1 - i;
    slots[i] = letter < length ? StandingSlotForLetter(standingOrder[letter]) : -1;
  }
}

// An opaque image this composition draws over the whole screen makes the
// background copy useless.
bool BackgroundHidden(const int (&standingSlots)[kStandingCount]) {
  if (!allSpritesHidden) {
    for (int n = 0; n < kSpriteCount; ++n) {
      if (!NumberedSpriteDrawn(n)) continue;
      const Sprite& sprite = sprites[n];
      if (sprite.alpha == 255 && CoversScreen(sprite, spriteX[n], spriteY[n])) return true;
    }
  }
  if (StandingImagesDrawn()) {
    for (int slot : standingSlots) {
      if (slot < 0 || standingNames[slot][0] == '\0') continue;
      const Sprite& image = standingSurfaces[slot];
      if ((image.alpha == -1 || image.alpha == 255) && CoversScreen(image, standingX[slot], standingY[slot]))
        return true;
    }
  }
  return false;
}

void DrawBackground(int left, int top, int width, int height) {
  Dib* target = &newSurface.dib;
  if (bgAreaX == -1) {
    BitBlt(target, left, top, width, height, &backgroundSurface.dib, left, top);
    return;
  }
  newSurface.FillSurfaceRect(left, top, left + width, top + height, 0);
  const int boxLeft = bgAreaX, boxTop = bgAreaYWH[0], boxWidth = bgAreaYWH[1], boxHeight = bgAreaYWH[2];
  const int shownWidth = std::min(width, boxWidth - (left - boxLeft));
  const int shownHeight = std::min(height, boxHeight - (top - boxTop));
  BitBlt(target, left, top, shownWidth, shownHeight, &backgroundSurface.dib, left - boxLeft, top - boxTop);
}

void DrawLayerSprite(int n, const InclusiveRect& clip) {
  const int slot = LayerSlotOfSprite(n);
  if (slot < 0) return;
  // The layer is handed the clip with its right and bottom edge excluded,
  // never reaching past the pixel block it writes into.
  compositorSeams.drawLayer(slot, newSurface.dib.bits, std::max(clip.left, 0),
                            std::max(clip.top, 0), std::min(clip.right, screenWidth),
                            std::min(clip.bottom, screenHeight));
}

// Numbered sprites from `first` down to `last`.
void DrawNumberedSprites(int first, int last, const InclusiveRect& clip) {
  if (allSpritesHidden) return;
  first = std::min(first, kSpriteCount - 1);
  last = std::max(last, 0);
  for (int n = first; n >= last; --n) {
    if (!NumberedSpriteDrawn(n)) continue;
    if (spriteNames[n][0] == '*') {
      DrawLayerSprite(n, clip);
    } else {
      sprites[n].DrawSprite(&newSurface, &clip, spriteX[n], spriteY[n]);
    }
  }
}

void DrawStandingImages(const int (&standingSlots)[kStandingCount], const InclusiveRect& clip) {
  if (!StandingImagesDrawn()) return;
  for (int slot : standingSlots) {
    if (slot < 0 || standingNames[slot][0] == '\0') continue;
    standingSurfaces[slot].DrawSprite(&newSurface, &clip, standingX[slot], standingY[slot]);
  }
}

void DrawSecondKindSprites() {
  if (allSprite2Hidden) return;
  for (int n = kSprite2Count - 1; n >= 0; --n) {
    Sprite2& record = sprites2[n];
    if (record.spec[0] == '\0' || !record.visible) continue;
    record.sprite.DrawSpriteRotated(&newSurface, record.x, record.y, record.xScale, record.yScale, record.angle,
                                    record.additive);
  }
}

}  // namespace

void MainWindow::ComposeScreenRect(const InclusiveRect* rect) {
  if (!newSurface.HasImage()) return;
  int left = 0, top = 0, width = screenWidth, height = screenHeight;
  InclusiveRect clip{0, 0, screenWidth, screenHeight};
  if (rect != nullptr) {
    // One pixel more than the inclusive rectangle on the right and at the bottom.
    left = rect->left;
    top = rect->top;
    width = rect->right - rect->left + 2;
    height = rect->bottom - rect->top + 2;
    clip = InclusiveRect{rect->left, rect->top, rect->right + 1, rect->bottom + 1};
    // Kept on the screen so the filters never leave the pixel block.
    if (left < 0) width += left, left = 0;
    if (top < 0) height += top, top = 0;
    width = std::min(width, screenWidth - left);
    height = std::min(height, screenHeight - top);
  }
  if (width < 1 || height < 1) return;

  int standingSlots[kStandingCount];
  StandingDrawOrder(standingSlots);
  if (!BackgroundHidden(standingSlots)) DrawBackground(left, top, width, height);

  DrawNumberedSprites(kSpriteCount - 1, standingZ + 1, clip);
  DrawStandingImages(standingSlots, clip);
  if (windowBack) {
    ApplyScreenFilters(&newSurface.dib, left, top, width, height);
    DrawSecondKindSprites();
    if (TextWindowVisible()) compositorSeams.composeTextWindow(clip);
  }
  DrawNumberedSprites(standingZ, 0, clip);
  if (!windowBack) {
    DrawSecondKindSprites();
    ApplyScreenFilters(&newSurface.dib, left, top, width, height);
  }
  if (!(TextWindowErased() && lowSpritesWithWindow)) {
    compositorSeams.drawBarOverlays(clip);
    compositorSeams.drawNumberOverlays(clip);
  }
  if (TextWindowVisible() && !windowBack) compositorSeams.composeTextWindow(clip);
}

void MainWindow::ComposeWholeScreen() { ComposeScreenRect(nullptr); }
