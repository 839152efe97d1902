// Pacing of transition steps by the millisecond clock, and presenting what a
// step drew on the window image.
#include <algorithm>

#include "graphics/shared_surfaces.h"
#include "graphics/transitions.h"
#include "platform/clock.h"
#include "shell/main_window.h"

TransitionStepStats lastTransitionSteps;

void StepTimer::Start() {
  start_ = platform::TimeGetTime();
  TransitionStepStats& stats = lastTransitionSteps;
  if (stats.steps > 0) stats.longestStepMs = std::max(stats.longestStepMs, start_ - stats.lastStartMs);
  stats.lastStartMs = start_;
  ++stats.steps;
}

uint32_t StepTimer::Elapsed() const { return platform::TimeGetTime() - start_; }

void StepTimer::SleepRest(int32_t waitMs) const {
  uint32_t elapsed = Elapsed();
  if (waitMs > 0 && elapsed < static_cast<uint32_t>(waitMs)) platform::Sleep(static_cast<uint32_t>(waitMs) - elapsed);
}

void PresentRect(const TransitionRun& run, const InclusiveRect& r) {
  platform::PresentWindowRect(run.dc.Window(), platform::Rect{r.left, r.top, r.right + 1, r.bottom + 1});
}

void PresentWholeScreen(const TransitionRun& run) {
  platform::PresentWindowRect(run.dc.Window(), platform::Rect{0, 0, screenWidth, screenHeight});
}

bool TransitionSurfacesReady() {
  for (const Sprite* s : {&displaySurface, &newSurface, &tempSurface})
    if (!s->dib.bits || s->dib.width < screenWidth || s->dib.height < screenHeight || s->dib.BitCount() != 24)
      return false;
  return true;
}
