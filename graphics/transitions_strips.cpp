// Blinds, soft wipes and scroll-ins: strips of the new picture drawn straight
// onto the window image, one present per step.
#include "core/main_window.h"
#include "graphics/shared_surfaces.h"
#include "graphics/kernels/transition_kernels.h"
#include "graphics/transition_schedules.h"
#include "graphics/transitions.h"

namespace {

// The distance between lines drawn in one blinds step. The step's phase shifts where the lines
// start.
constexpr int kBlindPitch = 16;
// A soft wipe draws 24 lines per step, each 23 pixels behind the last, all trailing the step
// position.
constexpr int kWipeColumns = 24;
constexpr int kWipeSpacing = 23;

// Types 2, 3, 6 and 7 draw columns; every other type draws rows.
bool IsVertical(int32_t type) { return type == 2 || type == 3 || type == 6 || type == 7; }

// One column (vertical) or row of the new picture inside the rectangle.
void DrawLine(const TransitionRun& run, bool vertical, int at) {
  // A line outside the inclusive rectangle is skipped, so callers may pass positions that are
  // negative or too large. Extents are bottom − top + 1 and right − left + 1 because the rectangle
  // is inclusive.
  const InclusiveRect& r = run.rect;
  const platform::ImageView next = sharedSurfaces.newSurface.dib.View();
  if (vertical) {
    if (at >= r.left && at <= r.right) CopyImageRect(run.dc.Image(), at, r.top, next, at, r.top, 1, r.bottom - r.top + 1);
  } else if (at >= r.top && at <= r.bottom) {
    CopyImageRect(run.dc.Image(), r.left, at, next, r.left, at, r.right - r.left + 1, 1);
  }
}

template <typename DrawStep>
void RunSchedule(TransitionRun& run, DrawStep drawStep) {
  const StepSchedule schedule = TransitionSchedule(run.type, run.durationMs, screenWidth, screenHeight);
  StepTimer timer;
  // Each step draws at the schedule's position for that step, handles one window message and
  // sleeps out the rest of waitMs.
  for (int k = 0; k < schedule.steps; ++k) {
    timer.Start();
    drawStep(TransitionStepPosition(run.type, k, screenWidth, screenHeight));
    run.owner->PumpOneMessage();
    timer.SleepRest(schedule.waitMs);
  }
}

}  // namespace

void RunBlinds(TransitionRun& run) {
  const bool vertical = IsVertical(run.type);
  const int first = vertical ? run.rect.left : run.rect.top;
  const int last = vertical ? run.rect.right : run.rect.bottom;
  RunSchedule(run, [&](int phase) {
    // With a rectangle from 0 to 40 and phase 3, the lines drawn are 3, 19 and 35.
    for (int at = first + phase; at <= last; at += kBlindPitch) DrawLine(run, vertical, at);
    PresentRect(run, run.rect);
  });
}

void RunSoftWipe(TransitionRun& run) {
  const bool vertical = IsVertical(run.type);
  RunSchedule(run, [&](int p) {
    // At p = 50 the lines are 50, 27, 4, −19 and so on. DrawLine skips those outside the
    // rectangle.
    for (int k = 0; k < kWipeColumns; ++k) DrawLine(run, vertical, p - kWipeSpacing * k);
    PresentRect(run, run.rect);
  });
}

void RunScrollIn(TransitionRun& run) {
  // The whole window scrolls and fills, whatever the rectangle.
  const platform::ImageView window = run.dc.Image();
  const platform::ImageView next = sharedSurfaces.newSurface.dib.View();
  const int w = screenWidth, h = screenHeight;
  // Type 11 shifts the window image 8 pixels and copies 8 columns of the new picture, taken at
  // `at`, into x = 0. Type 12 shifts by −8 and fills the 8 columns starting at w − 8. Type 13
  // shifts 6 rows and fills y = 0. Every other type shifts by −6 and fills the 6 rows starting at
  // h − 6.
  RunSchedule(run, [&](int at) {
    switch (run.type) {
      case 11:
        ScrollImage(window, 8, 0);
        CopyImageRect(window, 0, 0, next, at, 0, 8, h);
        break;
      case 12:
        ScrollImage(window, -8, 0);
        CopyImageRect(window, w - 8, 0, next, at, 0, 8, h);
        break;
      case 13:
        ScrollImage(window, 0, 6);
        CopyImageRect(window, 0, 0, next, 0, at, w, 6);
        break;
      default:
        ScrollImage(window, 0, -6);
        CopyImageRect(window, 0, h - 6, next, 0, at, w, 6);
        break;
    }
    PresentWholeScreen(run);
  });
}
