// PlayEffect: turns a requested effect into a transition on the window, then
// makes the rectangle of the new picture the displayed one.
#include <algorithm>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/dirty_rect.h"
#include "graphics/effect_adjustment.h"
#include "graphics/effects.h"
#include "graphics/shared_surfaces.h"
#include "graphics/transitions.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

// 未定義のエフェクトを使いました
constexpr const char* kUndefinedEffect =
    "\x96\xA2\x92\xE8\x8B`\x82\xCC\x83G\x83t\x83""F\x83N\x83g\x82\xF0\x8Eg\x82\xA2\x82\xDC\x82\xB5\x82\xBD";
// エフェクトの三番目の画像指定がありません。
constexpr const char* kMissingMask =
    "\x83G\x83t\x83""F\x83N\x83g\x82\xCC\x8EO\x94\xD4\x96\xDA\x82\xCC\x89\xE6\x91\x9C\x8Ew\x92\xE8\x82\xAA\x82\xA0"
    "\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B";
// 不正なエフェクト番号です。EFFECT命令をチェックしてください。
constexpr const char* kBadEffectType =
    "\x95s\x90\xB3\x82\xC8\x83G\x83t\x83""F\x83N\x83g\x94\xD4\x8D\x86\x82\xC5\x82\xB7\x81""BEFFECT\x96\xBD\x97\xDF"
    "\x82\xF0\x83`\x83""F\x83""b\x83N\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81""B";

using TransitionRunner = void (*)(TransitionRun& run);

struct TransitionRow {
  int32_t type;
  TransitionRunner runner;
  bool commonEnd;  // mosaic-out and hold pause and leave the whole screen pending instead
};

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

bool IsSkipping() { return skipMode != 0 || IsSkipKeyDown() != 0; }

InclusiveRect ClampToScreen(const InclusiveRect* rect) {
  InclusiveRect r = rect ? *rect : InclusiveRect{0, 0, screenWidth - 1, screenHeight - 1};
  r.left = std::max(0, r.left);
  r.top = std::max(0, r.top);
  r.right = std::min(screenWidth - 1, r.right);
  r.bottom = std::min(screenHeight - 1, r.bottom);
  return r;
}

void ShowNewRect(MainWindow* window, const InclusiveRect& r) {
  BitBlt(&displaySurface.dib, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, &newSurface.dib, r.left,
         r.top);
  platform::Rect area{r.left, r.top, r.right + 1, r.bottom + 1};
  window->InvalidateMainWindow(&area, 0);
  platform::UpdateWindow(window->window);
}

void PauseAfterEffect() { platform::Sleep(static_cast<uint32_t>(std::max(0, effectBlank))); }

void MainWindow::PlayEffect(int32_t type, int32_t durationMs, const char* mask, const InclusiveRect* rect) {
  EffectRequest request;
  request.type = type;
  request.durationMs = durationMs;
  request.hasMask = mask != nullptr && mask[0] != '\0';
  request.speed = effectSpeed;
  request.cut = effectCut;
  request.skipping = IsSkipping();
  EffectPlan plan = AdjustEffect(request);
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
  ClearDirtyRect();
  lastTransitionSteps = {};
  if (r.right < r.left || r.bottom < r.top) return;

  const TransitionRow* row = FindTransition(plan.type);
  if (!row) ReportError(kCaptionError, kBadEffectType);
  if (row->runner) {
    TransitionRun run{this, platform::WindowDc(window), r, plan.type, plan.durationMs, mask};
    row->runner(run);
    r = run.rect;  // mosaic-in shows the whole screen
  }
  if (!row->commonEnd) {
    PauseAfterEffect();
    AddWholeScreenDirtyRect();
    return;
  }
  ShowNewRect(this, r);
  if (plan.type != 1) PauseAfterEffect();
}
