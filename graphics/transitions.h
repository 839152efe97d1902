// The transitions PlayEffect dispatches to: each draws its steps on the
// window's own image, paced by the clock, from newSurface and displaySurface.
#pragma once

#include <cstdint>

#include "core/inclusive_rect.h"
#include "platform/window.h"

class MainWindow;

// One effect in flight: the window context is held for its whole run.
struct TransitionRun {
  MainWindow* owner;
  platform::WindowDc dc;
  InclusiveRect rect;  // clamped to the screen, not empty
  int32_t type;
  int32_t durationMs;  // adjusted, 0 or more
  const char* mask;    // image spec of the mask types
};

// Times one step: Start, draw, pump one message, then SleepRest sleeps what
// is left of the step's wait (nothing when the step took longer).
class StepTimer {
 public:
  void Start();
  uint32_t Elapsed() const;
  void SleepRest(int32_t waitMs) const;

 private:
  uint32_t start_ = 0;
};

// Paces the fades (10, 15, 18) through `levels` levels over the duration:
// level L is due at the first step's start + L * d / levels. A step advances
// by elapsed * levels / d (at least 1, and as far as the clock has gone when
// steps fall behind), then sleeps until its new level is due, so the effect
// lasts d however quick its steps are.
class FadePacer {
 public:
  FadePacer(int32_t durationMs, int levels);
  // The level after `level`, once it is due; `elapsedMs` is the step's time.
  int Advance(int level, uint32_t elapsedMs) const;
  // Sleeps until the whole duration has passed since the first step.
  void SleepToEnd() const;

 private:
  void SleepUntilLevel(int level) const;

  uint32_t start_;
  int32_t durationMs_;
  int levels_;
};

// How the last effect's steps went: their number and the longest time from
// one step's start to the next (read by the benchmarks).
struct TransitionStepStats {
  int steps = 0;
  uint32_t longestStepMs = 0;
  uint32_t lastStartMs = 0;
};
extern TransitionStepStats lastTransitionSteps;

// Whether display, new and scratch pictures all hold screen-sized pixels;
// the pixel steps are passed over (the common end still runs) when not.
bool TransitionSurfacesReady();

// Presents the inclusive rectangle of the window image.
void PresentRect(const TransitionRun& run, const InclusiveRect& rect);
void PresentWholeScreen(const TransitionRun& run);

// The rectangle (null: the whole screen) with all four edges on the screen.
InclusiveRect ClampToScreen(const InclusiveRect* rect);
// Skip mode or the skip key, as an effect samples it once at its start.
bool IsSkipping();
// The common end: the rectangle of newSurface onto displaySurface, then
// invalidated and painted at once.
void ShowNewRect(MainWindow* window, const InclusiveRect& rect);
// Sleeps effectBlank.
void PauseAfterEffect();

void RunBlinds(TransitionRun& run);        // 2-5
void RunSoftWipe(TransitionRun& run);      // 6-9
void RunCrossFade(TransitionRun& run);     // 10
void RunScrollIn(TransitionRun& run);      // 11-14
void RunMaskWipe(TransitionRun& run);      // 15
void RunMosaicOut(TransitionRun& run);     // 16
void RunMosaicIn(TransitionRun& run);      // 17
void RunSoftMaskFade(TransitionRun& run);  // 18
void RunHold(TransitionRun& run);          // 90
