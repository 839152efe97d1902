// Mosaic out, mosaic in and the hold: whole-screen steps on displaySurface,
// each copied to the window.
#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/shared_surfaces.h"
#include "graphics/kernels/transition_kernels.h"
#include "graphics/transition_schedules.h"
#include "graphics/transitions.h"

namespace {

// Copies the whole of displaySurface into the window image, then presents the whole screen. Every
// mosaic and hold step ends here.
void ShowDisplay(TransitionRun& run) {
  CopyImageRect(run.dc.Image(), 0, 0, sharedSurfaces.displaySurface.dib.View(), 0, 0, screenWidth, screenHeight);
  PresentWholeScreen(run);
}

// Does nothing unless the transition surfaces are ready. Each step gets its position from the
// schedule and rebuilds displaySurface from `source` at that position. It then shows the result,
// handles one window message and sleeps out the rest of waitMs, counted from timer.Start().
void RunMosaic(TransitionRun& run, const Sprite& source) {
  if (!TransitionSurfacesReady()) return;
  const StepSchedule schedule = TransitionSchedule(run.type, run.durationMs, screenWidth, screenHeight);
  StepTimer timer;
  for (int k = 0; k < schedule.steps; ++k) {
    timer.Start();
    FillMosaic(sharedSurfaces.displaySurface.dib.View(), source.dib.View(),
               TransitionStepPosition(run.type, k, screenWidth, screenHeight));
    ShowDisplay(run);
    run.owner->PumpOneMessage();
    timer.SleepRest(schedule.waitMs);
  }
}

}  // namespace

void RunMosaicOut(TransitionRun& run) {
  // FillMosaic writes into displaySurface, so the current picture is saved to tempSurface first
  // and serves as the source. Otherwise the mosaic would read pixels it had already overwritten.
  BitBlt(&sharedSurfaces.tempSurface.dib, 0, 0, screenWidth, screenHeight, &sharedSurfaces.displaySurface.dib, 0, 0);
  RunMosaic(run, sharedSurfaces.tempSurface);
}

void RunMosaicIn(TransitionRun& run) {
  // The rectangle is inclusive, so a 640×480 screen gives right 639 and bottom 479.
  run.rect = InclusiveRect{0, 0, screenWidth - 1, screenHeight - 1};
  RunMosaic(run, sharedSurfaces.newSurface);
}

void RunHold(TransitionRun& run) {
  const StepSchedule schedule = TransitionSchedule(run.type, run.durationMs, screenWidth, screenHeight);
  StepTimer timer;
  for (int k = 0; k < schedule.steps; ++k) {
    timer.Start();
    // Draws nothing. Each step handles screenHeight messages, then shows the unchanged display.
    for (int row = 0; row < screenHeight; ++row) run.owner->PumpOneMessage();
    ShowDisplay(run);
    timer.SleepRest(schedule.waitMs);
  }
}
