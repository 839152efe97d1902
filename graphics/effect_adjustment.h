// What a requested effect becomes once the player's speed setting, the
// `effectcut` switch and skipping have had their say.
#pragma once

#include <cstdint>

enum class EffectAction : uint8_t {
  kPlugin,         // type 99 runs through its plug-in, which adjusts on its own
  kNothing,        // type 0: nothing drawn, the pending rectangle stays
  kRun,            // run `type` for `durationMs`
  kUndefined,      // type -1 (an undefined table row)
  kMissingMask,    // types 15 and 18 without a mask image
};

struct EffectPlan {
  EffectAction action = EffectAction::kRun;
  int32_t type = 0;
  int32_t durationMs = 0;  // never negative
};

struct EffectRequest {
  int32_t type = 0;
  int32_t durationMs = 0;
  bool hasMask = false;  // a non-empty mask or plug-in text
  int32_t speed = 0;     // effectSpeed
  int32_t cut = 0;       // effectCut
  bool skipping = false; // skip mode or the skip key, sampled once
};

EffectPlan AdjustEffect(const EffectRequest& request);
// The duration an effect (a plug-in too) runs for: halved at speed 1, an
// eighth while skipping without `effectcut`, never negative.
int32_t AdjustEffectDuration(int32_t durationMs, int32_t speed, int32_t cut, bool skipping);
