// Transitions: the effect table the script fills with `effect`, the speed and
// skip settings, and the entry the display commands use to show what is
// pending (PlayEffect does the drawing).
#pragma once

#include <cstdint>

#include "interpreter/string_queue.h"

constexpr int kEffectCount = 256;
constexpr int32_t kEffectUndefined = -1;
constexpr int32_t kEffectPlugin = 99;

// How the last effect's steps went: their number and the longest time from
// one step's start to the next (read by the benchmarks).
struct TransitionStepStats {
  int steps = 0;
  uint32_t longestStepMs = 0;
  uint32_t lastStartMs = 0;
};

struct EffectState {
  // The effect table, one row per effect number. Every start of the define
  // block clears the types and durations; the masks stay.
  int32_t effectTypes[kEffectCount] = {};
  int32_t effectDurations[kEffectCount] = {};
  // Mask image spec of a row (types 15 and 18), pointing into its string; null until set.
  const char* effectMasks[kEffectCount] = {};
  String effectMaskStrings[kEffectCount];
  // 0 normal, 1 halved, 2 instant; others act as 0. A reset sets 0.
  int32_t effectSpeed = 0;
  // `effectcut`: skipping makes effects instant instead of an eighth as long.
  int32_t effectCut = 0;
  // Pause after each effect, in ms.
  int32_t effectBlank = 30;
  TransitionStepStats lastTransitionSteps;
};

extern EffectState effectState;

// Every start of the define block: rows undefined, row 0 "nothing", row 1 cut.
void ClearEffectTable();
// Reads a display command's effect operand (a row number, or type, duration
// and an optional mask or plug-in text), composes the pending rectangle and
// plays it.
void ParseAndPlayEffect();
