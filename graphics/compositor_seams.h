// Where composition meets layers owned by the text window, the overlays and
// the layer plug-ins. Each entry has a harmless default; the owner binds its
// routine when it lands, and tests bind recorders.
#pragma once

#include <cstdint>

#include "graphics/inclusive_rect.h"

struct CompositorSeams {
  // The text window drawn into newSurface within the clip.
  void (*composeTextWindow)(const InclusiveRect& clip);
  // Bar and number overlays within the clip.
  void (*drawBarOverlays)(const InclusiveRect& clip);
  void (*drawNumberOverlays)(const InclusiveRect& clip);
  // Layer slot `slot` draws itself into newSurface's pixels; the rectangle's
  // right and bottom are excluded. False when the slot has nothing to draw.
  bool (*drawLayer)(int slot, uint8_t* newSurfaceBits, int left, int top, int right, int bottom);
  // Hides the text window when the script's setting asks for it.
  void (*eraseTextWindow)();
  // `spstr`: runs an extended-button spec at once.
  void (*applyExtendedButtonSpec)(const char* spec);
  // `spreload -1`: reloads the text window's image from its spec.
  void (*reloadTextWindowImage)();
  // Text-window state the compositor and the scene commands read.
  const int32_t* textWindowVisible;
  const int32_t* textWindowErased;
  // `erasetextwindow`: 2 keeps the window while standing images change.
  const int32_t* textWindowErase;
};

extern CompositorSeams compositorSeams;
void ResetCompositorSeams();
