// Definitions of the shared surfaces; the global-objects file will later fix
// their construction order with the rest of the engine's globals.
#include "graphics/shared_surfaces.h"

Sprite displaySurface;
Sprite newSurface;
Sprite backgroundSurface;
Sprite tempSurface;
Sprite screenshotSurface;
Sprite standingSurfaces[kStandingCount];
Sprite sprites[kSpriteCount];
Sprite2 sprites2[kSprite2Count];
