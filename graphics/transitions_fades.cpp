// Cross-fade, mask wipe and soft mask fade: per-pixel steps whose size grows
// with the time a step took, so a slow machine shows coarser steps, not a
// longer effect, and a fast one waits for each level's time.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/image_loader.h"
#include "graphics/shared_surfaces.h"
#include "graphics/kernels/transition_kernels.h"
#include "graphics/transitions.h"
#include "platform/clock.h"

namespace {

constexpr int kFadeLevels = 256;
// Soft-fade weights are clamp(level - m): the first 255 levels bring in the dark mask values, and
// the next 255 push every weight to 255.
constexpr int kSoftFadeLevels = 512;

// Kept between effects so that a fade allocates only when the screen grows.
std::vector<uint8_t> oldPicture;

// The run's rectangle is copied into the window image at the same position, and only that
// rectangle is presented.
void CopyRectToWindow(TransitionRun& run, const Sprite& source) {
  const InclusiveRect& r = run.rect;
  CopyImageRect(run.dc.Image(), r.left, r.top, source.dib.View(), r.left, r.top, r.right - r.left + 1,
                r.bottom - r.top + 1);
  PresentRect(run, r);
}

// The mask's first cell tiled over tempSurface; its blue bytes are the mask.
void TileMaskOverTemp(const char* spec) {
  Sprite mask;
  LoadImageJpegFallback(&mask, spec);
  mask.transMode = kTransOpaque;
  // A missing image or a cellCount of 0 gives width 0, and TileMask then clears tempSurface to
  // zeros.
  const int cellWidth = mask.HasImage() && mask.cellCount > 0 ? mask.dib.width / mask.cellCount : 0;
  TileMask(&sharedSurfaces.tempSurface.dib, mask.HasImage() ? &mask.dib : nullptr, cellWidth);
}

}  // namespace

void RunCrossFade(TransitionRun& run) {
  const int32_t d = run.durationMs;
  if (d <= 0 || !TransitionSurfacesReady()) return;
  // Each step rewrites only every other byte of tempSurface, so it must start as the old picture
  // for the unwritten half to show the old picture.
  BitBlt(&sharedSurfaces.tempSurface.dib, 0, 0, screenWidth, screenHeight, &sharedSurfaces.displaySurface.dib, 0, 0);
  const platform::ImageView out = sharedSurfaces.tempSurface.dib.View();
  const platform::ImageView next = sharedSurfaces.newSurface.dib.View();
  const platform::ImageView old = sharedSurfaces.displaySurface.dib.View();
  int alpha = 1;
  int parity = 0;
  StepTimer timer;
  const FadePacer pacer(d, kFadeLevels);
  for (;;) {
    timer.Start();
    // Parity alternates between 1 and 0, so each step blends half of the bytes, and those bytes
    // keep that alpha until the following step.
    parity = 1 - parity;
    CrossFadeStep(out, next, old, run.rect, alpha, parity);
    CopyRectToWindow(run, sharedSurfaces.tempSurface);
    if (alpha == 255) break;
    run.owner->PumpOneMessage();
    // Advance can go past 255, so the value is clamped and the last step draws at exactly 255.
    alpha = std::min(255, pacer.Advance(alpha, timer.Elapsed()));
  }
  // Even when the last level came early, the fade lasts its whole duration.
  pacer.SleepToEnd();
}

void RunMaskWipe(TransitionRun& run) {
  // The mask is tiled before the checks, so tempSurface is overwritten even when no step runs.
  TileMaskOverTemp(run.mask);
  const int32_t d = run.durationMs;
  if (d <= 0 || !TransitionSurfacesReady()) return;
  const platform::ImageView display = sharedSurfaces.displaySurface.dib.View();
  const platform::ImageView next = sharedSurfaces.newSurface.dib.View();
  const platform::ImageView mask = sharedSurfaces.tempSurface.dib.View();
  StepTimer timer;
  const FadePacer pacer(d, kFadeLevels);
  // A copied pixel's mask byte becomes 255, and the threshold stays below 255 inside the loop, so
  // each pixel is copied at most once.
  for (int threshold = 1; threshold < 255;) {
    timer.Start();
    MaskWipeStep(display, next, mask, run.rect, threshold);
    CopyRectToWindow(run, sharedSurfaces.displaySurface);
    run.owner->PumpOneMessage();
    threshold = pacer.Advance(threshold, timer.Elapsed());
  }
  pacer.SleepToEnd();
}

void RunSoftMaskFade(TransitionRun& run) {
  TileMaskOverTemp(run.mask);
  const int32_t d = run.durationMs;
  if (d <= 0 || !TransitionSurfacesReady()) return;
  const platform::ImageView display = sharedSurfaces.displaySurface.dib.View();
  const size_t pictureBytes = display.ByteSize();
  // The buffer only grows, keeping its size between effects.
  if (oldPicture.size() < pictureBytes) oldPicture.resize(pictureBytes);
  // Each step blends into display from old and next, so the old picture has to be kept apart from
  // display.
  std::copy(display.bits, display.bits + pictureBytes, oldPicture.begin());
  const platform::ImageView old{oldPicture.data(), display.width, display.height};
  const InclusiveRect& r = run.rect;

  const platform::ImageView next = sharedSurfaces.newSurface.dib.View();
  const platform::ImageView mask = sharedSurfaces.tempSurface.dib.View();
  StepTimer timer;
  const FadePacer pacer(d, kSoftFadeLevels);
  // At level 300, mask value 100 weighs 255 - (100 - 45) = 200. Mask value 255 reaches full weight
  // at level 510.
  for (int level = 1; level < kSoftFadeLevels;) {
    timer.Start();
    SoftMaskFadeStep(display, next, old, mask, r, level);
    CopyRectToWindow(run, sharedSurfaces.displaySurface);
    run.owner->PumpOneMessage();
    level = pacer.Advance(level, timer.Elapsed());
  }
  pacer.SleepToEnd();
}
