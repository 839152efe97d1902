// The speed, cut and skip rules applied to an effect before it runs: halving,
// instant cuts, an eighth of the duration while skipping.
#include "graphics/effect_adjustment.h"

#include <algorithm>

#include "graphics/effects.h"

namespace {

constexpr int32_t kSpeedHalved = 1;
constexpr int32_t kSpeedInstant = 2;
constexpr int32_t kSkipDivisor = 8;

}  // namespace

int32_t AdjustEffectDuration(int32_t durationMs, int32_t speed, int32_t cut, bool skipping) {
  // A negative wait would sleep for ever: durations start at 0 or more.
  int32_t d = std::max(0, durationMs);
  if (speed == kSpeedHalved) d /= 2;
  if (skipping && !cut) d /= kSkipDivisor;
  return d;
}

EffectPlan AdjustEffect(const EffectRequest& request) {
  EffectPlan plan;
  plan.type = request.type;
  plan.durationMs = std::max(0, request.durationMs);

  if (plan.type == kEffectPlugin && request.speed != kSpeedInstant && (request.cut == 0 || !request.skipping)) {
    plan.action = EffectAction::kPlugin;
    return plan;
  }
  if (plan.type == kEffectUndefined) {
    plan.action = EffectAction::kUndefined;
    return plan;
  }
  if (plan.type == 0) {
    plan.action = EffectAction::kNothing;
    return plan;
  }
  plan.durationMs = AdjustEffectDuration(request.durationMs, request.speed, request.cut, request.skipping);
  if (request.speed == kSpeedInstant) plan.type = 1;
  if ((plan.type == 15 || plan.type == 18) && !request.hasMask) {
    plan.action = EffectAction::kMissingMask;
    return plan;
  }
  if (request.skipping && request.cut) plan.type = 1;
  return plan;
}
