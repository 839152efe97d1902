// The surfaces other subsystems share: the display buffers, the background,
// the scratch and screenshot images, standing images and both sprite tables.
#pragma once

#include "graphics/sprite.h"

constexpr int kSpriteCount = 1000;
constexpr int kSprite2Count = 256;
constexpr int kStandingCount = 3;

struct SharedSurfaces {
  // What the window shows; effects, direct drawing and the text engine write here.
  Sprite displaySurface;
  // The composed next picture; effects move it onto displaySurface.
  Sprite newSurface;
  Sprite backgroundSurface;
  // Standing images left, centre, right.
  Sprite standingSurfaces[kStandingCount];
  // The numbered sprites.
  Sprite sprites[kSpriteCount];
  // Scratch image of effects and overlays.
  Sprite tempSurface;
  // The second-kind sprites.
  Sprite2 sprites2[kSprite2Count];
  // The kept screenshot.
  Sprite screenshotSurface;
};

extern SharedSurfaces sharedSurfaces;
