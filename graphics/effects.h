// Transitions: the effect table the script fills with `effect`, the speed and
// skip settings, and the entry the display commands use to show what is
// pending (PlayEffect does the drawing).
#pragma once

#include <cstdint>

#include "interpreter/string_queue.h"

constexpr int kEffectCount = 256;
constexpr int32_t kEffectUndefined = -1;
constexpr int32_t kEffectPlugin = 99;

extern int32_t effectTypes[kEffectCount];
extern int32_t effectDurations[kEffectCount];
extern const char* effectMasks[kEffectCount];
extern String effectMaskStrings[kEffectCount];
// 0 normal, 1 halved, 2 instant; others act as 0.
extern int32_t effectSpeed;
// `effectcut`: skipping makes effects instant instead of an eighth as long.
extern int32_t effectCut;
// Pause after each effect, in ms.
extern int32_t effectBlank;

// Every start of the define block: rows undefined, row 0 "nothing", row 1 cut.
void ClearEffectTable();
// Reads a display command's effect operand (a row number, or type, duration
// and an optional mask or plug-in text), composes the pending rectangle and
// plays it.
void ParseAndPlayEffect();
