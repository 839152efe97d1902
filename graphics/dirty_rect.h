// The pending redraw rectangle: commands that change the picture add the
// screen area they touch, and the next display command recomposes just that.
#pragma once

#include "core/inclusive_rect.h"

class Sprite;

// Inclusive screen pixels; all four 0 means nothing is pending.
extern InclusiveRect dirtyRect;

// Unites the rectangle with the pending one, then limits it to the screen.
void AddDirtyRect(int left, int top, int right, int bottom);
// The rectangle of an image placed by its top-left corner: one cell wide, as
// high as the image, one pixel more each way (numbered sprites, standing images).
void AddImageDirtyRect(const Sprite& image, int x, int y);
// The rectangle of numbered sprite n at its position (cell width x height).
void AddSpriteDirtyRect(int n);
// The square around second-kind sprite n's centre that any angle can cover.
void AddSprite2DirtyRect(int n);
void ClearDirtyRect();
// The whole screen pending.
void AddWholeScreenDirtyRect();
inline bool IsDirtyRectEmpty() {
  return dirtyRect.left == 0 && dirtyRect.top == 0 && dirtyRect.right == 0 && dirtyRect.bottom == 0;
}
