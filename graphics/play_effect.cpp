// PlayEffect: turns a requested effect into a transition on the window, then
// makes the rectangle of the new picture the displayed one.
#include <algorithm>

#include "graphics/play_effect.h"
#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/dirty_rect.h"
#include "graphics/effect_adjustment.h"
#include "graphics/effects.h"
#include "graphics/shared_surfaces.h"
#include "graphics/texts.h"
#include "graphics/transitions.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

using TransitionRunner = void (*)(TransitionRun& run);

struct TransitionRow {
  int32_t type;
  TransitionRunner runner;
  // When commonEnd is false, the new rectangle is never copied to the display here.
  bool commonEnd;  // mosaic-out and hold pause and leave the whole screen pending instead
};

// Type 1 has no runner, so it only copies the rectangle and does not pause.
constexpr TransitionRow kTransitions[] = {
    {1, nullptr, true},
    {2, RunBlinds, true},       {3, RunBlinds, true},       {4, RunBlinds, true},
    {5, RunBlinds, true},       {6, RunSoftWipe, true},     {7, RunSoftWipe, true},
    {8, RunSoftWipe, true},     {9, RunSoftWipe, true},     {10, RunCrossFade, true},
    {11, RunScrollIn, true},    {12, RunScrollIn, true},    {13, RunScrollIn, true},
    {14, RunScrollIn, true},    {15, RunMaskWipe, true},    {16, RunMosaicOut, false},
    {17, RunMosaicIn, true},    {18, RunSoftMaskFade, true}, {90, RunHold, false},
};

const TransitionRow* FindTransition(int32_t type) {
  for (const TransitionRow& row : kTransitions)
    if (row.type == type) return &row;
  return nullptr;
}

}  // namespace

bool IsSkipping() { return inputFlags.skipMode != 0 || IsSkipKeyDown() != 0; }

// A null rect means the whole screen. A rect wholly off the screen comes out empty. For example,
// left 700 on a 640-wide screen stays 700 while right is cut to 639.
InclusiveRect ClampToScreen(const InclusiveRect* rect) {
  InclusiveRect r = rect ? *rect : InclusiveRect{0, 0, screenWidth - 1, screenHeight - 1};
  r.left = std::max(0, r.left);
  r.top = std::max(0, r.top);
  r.right = std::min(screenWidth - 1, r.right);
  r.bottom = std::min(screenHeight - 1, r.bottom);
  return r;
}

// Both rectangles are inclusive, so the copy width is right - left + 1. The invalidated area
// excludes its right and bottom edges, hence the + 1. UpdateWindow paints at once instead of
// waiting.
void ShowNewRect(MainWindow* window, const InclusiveRect& r) {
  BitBlt(&displaySurface.dib, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, &newSurface.dib, r.left,
         r.top);
  platform::Rect area{r.left, r.top, r.right + 1, r.bottom + 1};
  window->InvalidateMainWindow(&area, 0);
  platform::UpdateWindow(window->window);
}

// A negative effectBlank is treated as no pause.
void PauseAfterEffect() { platform::Sleep(static_cast<uint32_t>(std::max(0, effectBlank))); }

void PlayEffect(int32_t type, int32_t durationMs, const char* mask, const InclusiveRect* rect) {
  MainWindow* window = mainWindow;
  EffectRequest request;
  request.type = type;
  request.durationMs = durationMs;
  request.hasMask = mask != nullptr && mask[0] != '\0';
  request.speed = effectSpeed;
  request.cut = effectCut;
  request.skipping = IsSkipping();
  EffectPlan plan = AdjustEffect(request);
  // kUndefined reports an error and then falls through to return as kNothing does. kMissingMask
  // reports an error and then falls through to run the transition.
  switch (plan.action) {
    case EffectAction::kPlugin:
      PlayEffectPlugin(durationMs, mask, rect);
      return;
    case EffectAction::kUndefined:
      ReportError(kCaptionError, kUndefinedEffect);
    case EffectAction::kNothing:
      return;
    case EffectAction::kMissingMask:
      ReportError(kCaptionError, kMissingMask);
    case EffectAction::kRun:
      break;
  }
  InclusiveRect r = ClampToScreen(rect);
  // The pending dirty rectangle and the last step record are cleared before the empty-rectangle
  // test, so even an effect that ends there clears them.
  ClearDirtyRect();
  lastTransitionSteps = {};
  if (r.right < r.left || r.bottom < r.top) return;

  const TransitionRow* row = FindTransition(plan.type);
  if (!row) ReportError(kCaptionError, kBadEffectType);
  if (row->runner) {
    TransitionRun run{window, platform::WindowDc(window->window), r, plan.type, plan.durationMs, mask};
    row->runner(run);
    // A runner may change the rectangle. Mosaic-in widens it to the whole screen, which is then
    // shown in full.
    r = run.rect;  // mosaic-in shows the whole screen
  }
  if (!row->commonEnd) {
    PauseAfterEffect();
    AddWholeScreenDirtyRect();
    return;
  }
  ShowNewRect(window, r);
  if (plan.type != 1) PauseAfterEffect();
}
