// Defaults of the compositor's seams: the overlays and layer plug-ins of
// graphics itself; no text window, no extended buttons.
#include "graphics/compositor_seams.h"

#include "graphics/layer_plugins.h"
#include "graphics/overlays.h"

namespace {

const int32_t kOff = 0;
const int32_t kEraseOn = 1;

CompositorSeams DefaultSeams() {
  CompositorSeams seams{};
  seams.composeTextWindow = [](const InclusiveRect&) {};
  seams.drawBarOverlays = DrawBarOverlays;
  seams.drawNumberOverlays = DrawNumberOverlays;
  seams.drawLayer = DrawLayerPlugin;
  seams.eraseTextWindow = [] {};
  seams.applyExtendedButtonSpec = [](const char*) {};
  seams.reloadTextWindowImage = [] {};
  seams.textWindowVisible = &kOff;
  seams.textWindowErased = &kOff;
  seams.textWindowErase = &kEraseOn;
  seams.drawTextWindowToDisplay = [] {};
  seams.drawTextOnSurface = [](Sprite*, int, int, const char*, const platform::FontRequest&, uint32_t) {};
  seams.textWindowImage = []() -> Sprite* { return nullptr; };
  seams.addTextWindowDirtyRect = [] {};
  seams.buttonSetImage = []() -> Sprite* { return nullptr; };
  seams.nextFontFace = [] { return ""; };
  seams.fontMenuIndex = [](const char*) { return -1; };
  return seams;
}

}  // namespace

CompositorSeams compositorSeams = DefaultSeams();

void ResetCompositorSeams() { compositorSeams = DefaultSeams(); }
