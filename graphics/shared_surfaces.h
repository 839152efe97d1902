// The surfaces other subsystems share: the display buffers, the background,
// the scratch and screenshot images, standing images and both sprite tables.
#pragma once

#include "graphics/sprite.h"

constexpr int kSpriteCount = 1000;
constexpr int kSprite2Count = 256;
constexpr int kStandingCount = 3;

extern Sprite displaySurface;
extern Sprite newSurface;
extern Sprite backgroundSurface;
extern Sprite tempSurface;
extern Sprite screenshotSurface;
extern Sprite standingSurfaces[kStandingCount];
extern Sprite sprites[kSpriteCount];
extern Sprite2 sprites2[kSprite2Count];
