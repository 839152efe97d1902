// The effect table and the transition settings.
#include "graphics/effects.h"

int32_t effectTypes[kEffectCount];
int32_t effectDurations[kEffectCount];
const char* effectMasks[kEffectCount];
int32_t effectSpeed = 0;
int32_t effectCut = 0;
int32_t effectBlank = 30;

void ClearEffectTable() {
  for (int i = 0; i < kEffectCount; ++i) {
    effectDurations[i] = 0;
    effectTypes[i] = kEffectUndefined;
  }
  effectTypes[0] = 0;
  effectTypes[1] = 1;
}

void ParseAndPlayEffect() {}
