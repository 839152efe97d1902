// The layer tables the compositor reads, and their reset: the sprite and
// scene commands change them, a reset or a new script puts them back.
#include "graphics/layer_state.h"

#include <cstring>

#include "graphics/dirty_rect.h"
#include "graphics/overlays.h"

LayerState layerState;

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

void ResetLayerState() {
  layerState.scene = LayerState::Scene{};
  // The sprites' names go by their first byte; the images stay loaded, so the
  // same spec later reuses them.
  for (auto& name : layerState.spriteNames) name[0] = '\0';
  for (Sprite2& sprite : sharedSurfaces.sprites2) {
    sprite.spec[0] = '\0';
    sprite.visible = 0;
  }
  std::strcpy(layerState.backgroundName, kBlackBackground);
  ClearDirtyRect();
  ClearBarOverlays();
  ClearNumberOverlays();
}
