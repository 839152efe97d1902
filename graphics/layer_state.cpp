// The layer tables the compositor reads, and their reset: the sprite and
// scene commands change them, a reset or a new script puts them back.
#include "graphics/layer_state.h"

#include <cstring>

#include "core/main_window.h"
#include "graphics/dirty_rect.h"
#include "graphics/overlays.h"
#include "graphics/screen_filters.h"

char spriteNames[kSpriteCount][kSpriteNameSize];
int32_t spriteX[kSpriteCount];
int32_t spriteY[kSpriteCount];
int32_t spriteVisible[kSpriteCount];
int32_t hiddenSpriteFirst = kNoHiddenFirst;
int32_t hiddenSpriteLast = kNoHiddenLast;
int32_t allSpritesHidden = 0;
int32_t allSprite2Hidden = 0;

char backgroundName[256];
int32_t bgAreaX = -1;
int32_t bgAreaYWH[3];

char standingNames[kStandingCount][256];
int32_t standingX[kStandingCount];
int32_t standingY[kStandingCount];
int32_t standingPosLeft = 640 / 4;
int32_t standingPosCenter = 640 / 2;
int32_t standingPosRight = 3 * (640 / 4);
int32_t standingBaseline = 480;
int32_t standingZ = 499;
char standingOrder[kStandingOrderSize];

int32_t windowBack = 0;
int32_t noEraseStanding = 0;
int32_t lowSpritesWithWindow = 0;

namespace {
constexpr const char* kBlackBackground = "black";
}  // namespace

int StandingSlotForLetter(char letter) {
  switch (letter) {
    case 'l': case 'L': return 0;
    case 'c': case 'C': return 1;
    case 'r': case 'R': return 2;
    default: return -1;
  }
}

void ApplyScriptLoadLayerDefaults() {
  standingPosCenter = screenWidth / 2;
  standingPosLeft = screenWidth / 4;
  standingPosRight = 3 * standingPosLeft;
  standingBaseline = screenHeight;
}

void ResetLayerState() {
  hiddenSpriteFirst = kNoHiddenFirst;
  hiddenSpriteLast = kNoHiddenLast;
  standingOrder[0] = '\0';
  allSpritesHidden = 0;
  allSprite2Hidden = 0;
  ClearDirtyRect();
  std::strcpy(backgroundName, kBlackBackground);
  std::memset(spriteX, 0, sizeof spriteX);
  std::memset(spriteY, 0, sizeof spriteY);
  // The names go; the images stay loaded, so the same spec later reuses them.
  for (auto& name : standingNames) name[0] = '\0';
  for (auto& name : spriteNames) name[0] = '\0';
  for (Sprite2& sprite : sprites2) {
    sprite.spec[0] = '\0';
    sprite.visible = 0;
  }
  monoMode = 0;
  negaMode = 0;
  ClearBarOverlays();
  ClearNumberOverlays();
}
