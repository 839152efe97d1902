// Defaults of the compositor's seams: the overlays and layer plug-ins of
// graphics itself; no text window, no extended buttons.
#include "graphics/compositor_seams.h"

#include "graphics/layer_plugins.h"
#include "graphics/overlays.h"

namespace {

// Both text-window state pointers share this zero, so the compositor sees the window as neither
// visible nor erased until the text window binds its own.
const int32_t kOff = 0;
// One rather than 2, so the window is not kept while standing images change.
const int32_t kEraseOn = 1;

// The shared no-op for each routine seam that takes no arguments.
void Nothing() {}
void NoWindowInClip(const InclusiveRect&) {}
void NoSpec(const char*) {}
void NoTextOnSurface(Sprite*, int, int, const char*, const platform::FontRequest&, uint32_t) {}
Sprite* NoImage() { return nullptr; }
const char* NoFace() { return ""; }
int NotListed(const char*) { return -1; }

// Every field is assigned below; the value-initialized start leaves any field added later null,
// not uninitialized.
CompositorSeams DefaultSeams() {
  CompositorSeams seams{};
  seams.composeTextWindow = NoWindowInClip;
  seams.drawBarOverlays = DrawBarOverlays;
  seams.drawNumberOverlays = DrawNumberOverlays;
  seams.drawLayer = DrawLayerPlugin;
  seams.eraseTextWindow = Nothing;
  seams.applyExtendedButtonSpec = NoSpec;
  seams.reloadTextWindowImage = Nothing;
  seams.textWindowVisible = &kOff;
  seams.textWindowErased = &kOff;
  seams.textWindowErase = &kEraseOn;
  seams.drawTextWindowToDisplay = Nothing;
  seams.drawTextOnSurface = NoTextOnSurface;
  seams.textWindowImage = NoImage;
  seams.addTextWindowDirtyRect = Nothing;
  seams.buttonSetImage = NoImage;
  seams.nextFontFace = NoFace;
  seams.fontMenuIndex = NotListed;
  return seams;
}

}  // namespace

CompositorSeams compositorSeams = DefaultSeams();

// Undoes every binding, so tests that bind recorders start from the defaults.
void ResetCompositorSeams() { compositorSeams = DefaultSeams(); }

// The overlay and layer-plug-in routines are left out: they are graphics' own, not placeholders
// for an unbound owner.
std::vector<const void*> CompositorSeamPlaceholders() {
  return {reinterpret_cast<const void*>(Nothing),         reinterpret_cast<const void*>(NoWindowInClip),
          reinterpret_cast<const void*>(NoSpec),          reinterpret_cast<const void*>(NoTextOnSurface),
          reinterpret_cast<const void*>(NoImage),         reinterpret_cast<const void*>(NoFace),
          reinterpret_cast<const void*>(NotListed),       &kOff,
          &kEraseOn};
}
