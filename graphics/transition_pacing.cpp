// Pacing of transition steps by the millisecond clock, and presenting what a
// step drew on the window image.
#include <algorithm>

#include "core/main_window.h"
#include "graphics/shared_surfaces.h"
#include "graphics/transitions.h"
#include "platform/clock.h"

// Each StepTimer::Start adds one step to these stats.
TransitionStepStats lastTransitionSteps;

void StepTimer::Start() {
  start_ = platform::TimeGetTime();
  TransitionStepStats& stats = lastTransitionSteps;
  // The gap is measured only when an earlier step was counted.
  if (stats.steps > 0) stats.longestStepMs = std::max(stats.longestStepMs, start_ - stats.lastStartMs);
  stats.lastStartMs = start_;
  ++stats.steps;
}

// Unsigned subtraction keeps the result right across a wrap of the millisecond clock.
uint32_t StepTimer::Elapsed() const { return platform::TimeGetTime() - start_; }

void StepTimer::SleepRest(int32_t waitMs) const {
  uint32_t elapsed = Elapsed();
  // This never sleeps for a wait of 0 or less, or when the step already took its whole wait.
  if (waitMs > 0 && elapsed < static_cast<uint32_t>(waitMs)) platform::Sleep(static_cast<uint32_t>(waitMs) - elapsed);
}

FadePacer::FadePacer(int32_t durationMs, int levels)
    : start_(platform::TimeGetTime()), durationMs_(std::max(durationMs, 1)), levels_(levels) {}

int FadePacer::Advance(int level, uint32_t elapsedMs) const {
  // With 256 levels over 1000 ms, a 20 ms step gives 20 * 256 / 1000 = 5 levels. The result is
  // never below 1, so every step moves forward.
  const int64_t inc = std::clamp<int64_t>(int64_t{elapsedMs} * levels_ / durationMs_, 1, 1 << 20);
  const int64_t dueNow = int64_t{platform::TimeGetTime() - start_} * levels_ / durationMs_;
  // This takes the larger of the step's own advance and the level the clock has reached. For
  // example, at level 10 with 500 ms gone, dueNow is 128, so the step jumps to 128.
  const int next = static_cast<int>(std::max<int64_t>(level + inc, std::min<int64_t>(dueNow, 1 << 20)));
  // The sleep target is capped at levels_, but the returned level is not.
  SleepUntilLevel(std::min(next, levels_));
  return next;
}

void FadePacer::SleepToEnd() const { SleepUntilLevel(levels_); }

void FadePacer::SleepUntilLevel(int level) const {
  // Level 128 of 256 over 1000 ms is due at 128 * 1000 / 256 = 500 ms.
  const int64_t dueMs = int64_t{level} * durationMs_ / levels_;
  const int64_t nowMs = platform::TimeGetTime() - start_;
  if (nowMs < dueMs) platform::Sleep(static_cast<uint32_t>(dueMs - nowMs));
}

void PresentRect(const TransitionRun& run, const InclusiveRect& r) {
  // Adding 1 to right and bottom turns the inclusive rectangle into an end-exclusive one.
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
