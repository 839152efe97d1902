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

EffectPlan AdjustEffect(const EffectRequest& request) {
  EffectPlan plan;
  plan.type = request.type;
  // A negative wait would sleep for ever: durations start at 0 or more.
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
  if (request.speed == kSpeedHalved) plan.durationMs /= 2;
  if (request.speed == kSpeedInstant) plan.type = 1;
  if ((plan.type == 15 || plan.type == 18) && !request.hasMask) {
    plan.action = EffectAction::kMissingMask;
    return plan;
  }
  if (request.skipping) {
    if (request.cut) plan.type = 1;
    else plan.durationMs /= kSkipDivisor;
  }
  return plan;
}
