// Defaults of the compositor's seams: no text window, no overlays, no layer
// plug-ins, no extended buttons.
#include "graphics/compositor_seams.h"

namespace {

const int32_t kOff = 0;
const int32_t kEraseOn = 1;

CompositorSeams DefaultSeams() {
  CompositorSeams seams{};
  seams.composeTextWindow = [](const InclusiveRect&) {};
  seams.drawBarOverlays = [](const InclusiveRect&) {};
  seams.drawNumberOverlays = [](const InclusiveRect&) {};
  seams.drawLayer = [](int, uint8_t*, int, int, int, int) { return false; };
  seams.eraseTextWindow = [] {};
  seams.applyExtendedButtonSpec = [](const char*) {};
  seams.reloadTextWindowImage = [] {};
  seams.textWindowVisible = &kOff;
  seams.textWindowErased = &kOff;
  seams.textWindowErase = &kEraseOn;
  return seams;
}

}  // namespace

CompositorSeams compositorSeams = DefaultSeams();

void ResetCompositorSeams() { compositorSeams = DefaultSeams(); }
