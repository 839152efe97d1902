// Bars and numbers go into a save row by row in the order value, x, y,
// width, height, (maximum,) colour; an x of -1 keeps a row free.
#include "graphics/overlay_save.h"

#include "core/save_state_seams.h"
#include "graphics/overlays.h"

static_assert(kOverlayCount == kSavedOverlayCount);

void CaptureOverlayState(SavedOverlays& out) {
  const BarOverlays& b = barOverlays;
  const NumberOverlays& n = numberOverlays;
  for (int i = 0; i < kOverlayCount; ++i) {
    int32_t* bar = out.bars[i];
    bar[0] = b.value[i], bar[1] = b.x[i], bar[2] = b.y[i], bar[3] = b.width[i], bar[4] = b.height[i];
    bar[5] = b.max[i], bar[6] = b.colour[i];
    int32_t* number = out.numbers[i];
    number[0] = n.value[i], number[1] = n.x[i], number[2] = n.y[i], number[3] = n.digitWidth[i];
    number[4] = n.height[i], number[5] = n.colour[i];
  }
}

void RestoreOverlayState(const SavedOverlays& in) {
  BarOverlays& b = barOverlays;
  NumberOverlays& n = numberOverlays;
  for (int i = 0; i < kOverlayCount; ++i) {
    const int32_t* bar = in.bars[i];
    b.value[i] = bar[0], b.x[i] = bar[1], b.y[i] = bar[2], b.width[i] = bar[3], b.height[i] = bar[4];
    b.max[i] = bar[5], b.colour[i] = bar[6];
    const int32_t* number = in.numbers[i];
    n.value[i] = number[0], n.x[i] = number[1], n.y[i] = number[2], n.digitWidth[i] = number[3];
    n.height[i] = number[4], n.colour[i] = number[5];
  }
}

void BindOverlaySaveHooks() {
  saveStateSeams.overlays = {.capture = CaptureOverlayState, .restore = RestoreOverlayState};
}
