// The compositor: rebuilds one rectangle of newSurface from the background,
// the sprites, the standing images, the filters, overlays and the text window.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/compose_screen.h"
#include "graphics/compositor_seams.h"
#include "graphics/layer_plugins.h"
#include "graphics/layer_state.h"
#include "graphics/layer_screen_filters.h"
#include "graphics/shared_surfaces.h"

namespace {

constexpr int kLowSpriteLimit = 10;  // sprites below this go with an erased text window

bool TextWindowErased() { return *compositorSeams.textWindowErased != 0; }
bool TextWindowVisible() { return *compositorSeams.textWindowVisible != 0; }

// Whether the numbered-sprite passes draw sprite n at all.
bool NumberedSpriteDrawn(int n) {
  if (layerState.spriteVisible[n] == 0 || layerState.spriteNames[n][0] == '\0') return false;
  if (n >= layerState.scene.hiddenSpriteFirst && n <= layerState.scene.hiddenSpriteLast) return false;
  return !(layerState.lowSpritesWithWindow && n < kLowSpriteLimit && TextWindowErased());
}

bool StandingImagesDrawn() { return !layerState.scene.allSpritesHidden || layerState.noEraseStanding; }

// The standing-image slots in drawing order (bottom first); -1 draws nothing.
// Only the letters before the order's end count.
void StandingDrawOrder(int (&slots)[kStandingCount]) {
  if (layerState.scene.standingOrder[0] == '\0') {
    for (int i = 0; i < kStandingCount; ++i) slots[i] = i;
    return;
  }
  int length = 0;
  while (length < kStandingCount && layerState.scene.standingOrder[length] != '\0') ++length;
  for (int i = 0; i < kStandingCount; ++i) {
    const int letter = kStandingCount - 1 - i;
    slots[i] = letter < length ? StandingSlotForLetter(layerState.scene.standingOrder[letter]) : -1;
  }
}

// The numbered sprites a composition draws, in drawing order (from the
// highest number down), found in one pass over the slots; those from
// `lowerStart` on go over the standing images.
struct DrawnSprites {
  int count = 0;
  int lowerStart = 0;
  int16_t numbers[kSpriteCount];
};

void FindDrawnSprites(DrawnSprites* drawn) {
  drawn->count = drawn->lowerStart = 0;
  if (layerState.scene.allSpritesHidden) return;
  for (int n = kSpriteCount - 1; n >= 0; --n) {
    if (!NumberedSpriteDrawn(n)) continue;
    drawn->numbers[drawn->count++] = static_cast<int16_t>(n);
    if (n > layerState.standingZ) drawn->lowerStart = drawn->count;
  }
}

// Places in the drawing order: the sprites above standingZ, the standing
// images, then the sprites from standingZ down (i: the place in its list).
int UpperSpriteOrder(int i) { return i; }
int StandingOrderAt(int i) { return kSpriteCount + i; }
int LowerSpriteOrder(int i) { return kSpriteCount + kStandingCount + i; }

bool IsEmpty(const InclusiveRect& r) { return r.right < r.left || r.bottom < r.top; }

bool Contains(const InclusiveRect& outer, const InclusiveRect& inner) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

InclusiveRect Intersection(const InclusiveRect& a, const InclusiveRect& b) {
  return InclusiveRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
}

// The pixels DrawSprite writes for an image at (x, y) within the clip, cut as
// it cuts them (to the screen and to newSurface); positions may be any 32-bit value.
InclusiveRect DrawnRect(const Sprite& image, int x, int y, const InclusiveRect& clip) {
  const InclusiveRect limit{0, 0, std::min(screenWidth, sharedSurfaces.newSurface.dib.width) - 1,
                            std::min(screenHeight, sharedSurfaces.newSurface.dib.height) - 1};
  const InclusiveRect on = Intersection(clip, limit);
  const int64_t right = int64_t{x} + image.GetCellWidth() - 1, bottom = int64_t{y} + image.dib.height - 1;
  return InclusiveRect{std::max(x, on.left), std::max(y, on.top),
                       static_cast<int>(std::min<int64_t>(right, on.right)),
                       static_cast<int>(std::min<int64_t>(bottom, on.bottom))};
}

// Whether DrawSprite writes every pixel of the image's rectangle from the
// image alone: opaque, at full or unset opacity, in a depth it draws.
bool WritesWholeRect(const Sprite& image) {
  if (!image.HasImage() || image.transMode != kTransOpaque || (image.alpha != -1 && image.alpha != 255))
    return false;
  const int depth = image.dib.BitCount();
  return depth == 24 || (depth == 8 && image.dib.paletteCount == 256);
}

// The opaque rectangles of this composition, the topmost first: whatever is
// drawn under one of them before it is overwritten whole, so the background
// and the images it hides need not be drawn. A few suffice; the rest are
// simply drawn.
constexpr int kMaxCovers = 8;
struct Cover {
  int order;
  InclusiveRect rect;
};
struct Covers {
  int count = 0;
  Cover list[kMaxCovers];

  void Add(const Sprite& image, int order, int x, int y, const InclusiveRect& clip) {
    if (count == kMaxCovers || !WritesWholeRect(image)) return;
    const InclusiveRect rect = DrawnRect(image, x, y, clip);
    if (!IsEmpty(rect)) list[count++] = Cover{order, rect};
  }
  // Whether an image drawn at `order` onto `rect` is overwritten later.
  bool Hide(int order, const InclusiveRect& rect) const {
    for (int i = 0; i < count; ++i)
      if (list[i].order > order && Contains(list[i].rect, rect)) return true;
    return false;
  }
};

Covers FindCovers(const DrawnSprites& drawn, const int (&standingSlots)[kStandingCount],
                  const InclusiveRect& clip) {
  Covers covers;
  auto addSprite = [&](int i, int order) {
    const int n = drawn.numbers[i];
    if (layerState.spriteNames[n][0] != '*')
      covers.Add(sharedSurfaces.sprites[n], order, layerState.scene.spriteX[n], layerState.scene.spriteY[n], clip);
  };
  for (int i = drawn.count - 1; i >= drawn.lowerStart; --i) addSprite(i, LowerSpriteOrder(i));
  if (StandingImagesDrawn()) {
    for (int i = kStandingCount - 1; i >= 0; --i) {
      const int slot = standingSlots[i];
      if (slot < 0 || layerState.scene.standingNames[slot][0] == '\0') continue;
      covers.Add(sharedSurfaces.standingSurfaces[slot], StandingOrderAt(i), layerState.standingX[slot],
                 layerState.standingY[slot], clip);
    }
  }
  for (int i = drawn.lowerStart - 1; i >= 0; --i) addSprite(i, UpperSpriteOrder(i));
  return covers;
}

void DrawBackground(int left, int top, int width, int height) {
  Dib* target = &sharedSurfaces.newSurface.dib;
  if (layerState.bgAreaX == -1) {
    BitBlt(target, left, top, width, height, &sharedSurfaces.backgroundSurface.dib, left, top);
    return;
  }
  sharedSurfaces.newSurface.FillSurfaceRect(left, top, left + width, top + height, 0);
  const int boxLeft = layerState.bgAreaX, boxTop = layerState.bgAreaYWH[0], boxWidth = layerState.bgAreaYWH[1],
            boxHeight = layerState.bgAreaYWH[2];
  const int shownWidth = std::min(width, boxWidth - (left - boxLeft));
  const int shownHeight = std::min(height, boxHeight - (top - boxTop));
  BitBlt(target, left, top, shownWidth, shownHeight, &sharedSurfaces.backgroundSurface.dib, left - boxLeft,
         top - boxTop);
}

// The background where no cover hides it: around the cover that hides the
// most of the rectangle, in up to four pieces (above, below, left, right).
void DrawVisibleBackground(const InclusiveRect& area, const Covers& covers) {
  InclusiveRect hidden{area.left, area.top, area.left - 1, area.top - 1};
  int64_t hiddenPixels = 0;
  for (int i = 0; i < covers.count; ++i) {
    const InclusiveRect overlap = Intersection(area, covers.list[i].rect);
    if (IsEmpty(overlap)) continue;
    const int64_t pixels = int64_t{overlap.right - overlap.left + 1} * (overlap.bottom - overlap.top + 1);
    if (pixels > hiddenPixels) hidden = overlap, hiddenPixels = pixels;
  }
  auto draw = [](int left, int top, int right, int bottom) {
    if (right >= left && bottom >= top) DrawBackground(left, top, right - left + 1, bottom - top + 1);
  };
  if (hiddenPixels == 0) return draw(area.left, area.top, area.right, area.bottom);
  draw(area.left, area.top, area.right, hidden.top - 1);
  draw(area.left, hidden.bottom + 1, area.right, area.bottom);
  draw(area.left, hidden.top, hidden.left - 1, hidden.bottom);
  draw(hidden.right + 1, hidden.top, area.right, hidden.bottom);
}

// A hidden image is still handed to DrawSprite, with nothing to draw, so
// that it keeps its cell in range as a drawn one does.
void DrawUnlessHidden(Sprite& image, int order, int x, int y, const InclusiveRect& clip, const Covers& covers) {
  constexpr InclusiveRect kNothing{0, 0, -1, -1};
  const InclusiveRect rect = DrawnRect(image, x, y, clip);
  const bool hidden = !IsEmpty(rect) && covers.Hide(order, rect);
  image.DrawSprite(&sharedSurfaces.newSurface, hidden ? &kNothing : &clip, x, y);
}

void DrawLayerSprite(int n, const InclusiveRect& clip) {
  const int slot = LayerSlotOfSprite(n);
  if (slot < 0) return;
  // The layer is handed the clip with its right and bottom edge excluded,
  // never reaching past the pixel block it writes into.
  compositorSeams.drawLayer(slot, sharedSurfaces.newSurface.dib.bits, std::max(clip.left, 0), std::max(clip.top, 0),
                            std::min(clip.right, screenWidth), std::min(clip.bottom, screenHeight));
}

// The drawn numbered sprites from place `from` up to `to` (excluded) of the list.
void DrawNumberedSprites(const DrawnSprites& drawn, int from, int to, int (*order)(int),
                         const InclusiveRect& clip, const Covers& covers) {
  for (int i = from; i < to; ++i) {
    const int n = drawn.numbers[i];
    if (layerState.spriteNames[n][0] == '*') {
      DrawLayerSprite(n, clip);
    } else {
      DrawUnlessHidden(sharedSurfaces.sprites[n], order(i), layerState.scene.spriteX[n], layerState.scene.spriteY[n],
                       clip, covers);
    }
  }
}

void DrawStandingImages(const int (&standingSlots)[kStandingCount], const InclusiveRect& clip,
                        const Covers& covers) {
  if (!StandingImagesDrawn()) return;
  for (int i = 0; i < kStandingCount; ++i) {
    const int slot = standingSlots[i];
    if (slot < 0 || layerState.scene.standingNames[slot][0] == '\0') continue;
    DrawUnlessHidden(sharedSurfaces.standingSurfaces[slot], StandingOrderAt(i), layerState.standingX[slot],
                     layerState.standingY[slot], clip, covers);
  }
}

void DrawSecondKindSprites() {
  if (layerState.scene.allSprite2Hidden) return;
  for (int n = kSprite2Count - 1; n >= 0; --n) {
    Sprite2& record = sharedSurfaces.sprites2[n];
    if (record.spec[0] == '\0' || !record.visible) continue;
    record.sprite.DrawSpriteRotated(&sharedSurfaces.newSurface, record.x, record.y, record.xScale, record.yScale,
                                    record.angle, record.additive);
  }
}

}  // namespace

void ComposeScreenRect(const InclusiveRect* rect) {
  if (!sharedSurfaces.newSurface.HasImage()) return;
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
  DrawnSprites drawn;
  FindDrawnSprites(&drawn);
  const Covers covers = FindCovers(drawn, standingSlots, clip);
  DrawVisibleBackground(InclusiveRect{left, top, left + width - 1, top + height - 1}, covers);

  DrawNumberedSprites(drawn, 0, drawn.lowerStart, UpperSpriteOrder, clip, covers);
  DrawStandingImages(standingSlots, clip, covers);
  if (layerState.windowBack) {
    ApplyScreenFilters(&sharedSurfaces.newSurface.dib, left, top, width, height);
    DrawSecondKindSprites();
    if (TextWindowVisible()) compositorSeams.composeTextWindow(clip);
  }
  DrawNumberedSprites(drawn, drawn.lowerStart, drawn.count, LowerSpriteOrder, clip, covers);
  if (!layerState.windowBack) {
    DrawSecondKindSprites();
    ApplyScreenFilters(&sharedSurfaces.newSurface.dib, left, top, width, height);
  }
  if (!(TextWindowErased() && layerState.lowSpritesWithWindow)) {
    compositorSeams.drawBarOverlays(clip);
    compositorSeams.drawNumberOverlays(clip);
  }
  if (TextWindowVisible() && !layerState.windowBack) compositorSeams.composeTextWindow(clip);
}

void ComposeWholeScreen() { ComposeScreenRect(nullptr); }
