// Where composition meets layers owned by the text window, the overlays and
// the layer plug-ins. Each entry has a harmless default; the owner binds its
// routine when it lands, and tests bind recorders.
#pragma once

#include <cstdint>
#include <vector>

#include "core/inclusive_rect.h"
#include "platform/glyph_rasterizer.h"

class Sprite;

struct CompositorSeams {
  // The text window drawn into newSurface within the clip.
  void (*composeTextWindow)(const InclusiveRect& clip);
  // Bar and number overlays within the clip (graphics/overlays.cpp).
  void (*drawBarOverlays)(const InclusiveRect& clip);
  void (*drawNumberOverlays)(const InclusiveRect& clip);
  // Layer slot `slot` draws itself into newSurface's pixels; the rectangle's
  // right and bottom are excluded. False when the slot has nothing to draw
  // (graphics/layer_plugins.cpp).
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

  // Owned by the text window, for the drawing commands, the number overlays
  // and the plug-in exports. Until it binds them nothing is drawn and there
  // is no text-window or button-set image.
  // `drawtext`: DrawTextWindowToDisplay, the window and its text onto displaySurface.
  void (*drawTextWindowToDisplay)();
  // The text window's TextOut onto a 24-bit surface: Shift-JIS text from its
  // top-left corner (x, y), every one-byte character font.width wide, in ink
  // 0x00BBGGRR over a transparent background, clipped to the surface.
  void (*drawTextOnSurface)(Sprite* target, int x, int y, const char* text, const platform::FontRequest& font,
                            uint32_t inkColorRef);
  // textWindowSurface (`sp_rgb_gradation -1`), null without one, and the
  // window's rectangle added to dirtyRect.
  Sprite* (*textWindowImage)();
  void (*addTextWindowDirtyRect)();
  // btndefSurface, the button-set image `blt` copies from; null without one.
  Sprite* (*buttonSetImage)();
  // nextFontFace, and its index in the font menu's faces (-1: not listed).
  const char* (*nextFontFace)();
  int (*fontMenuIndex)(const char* face);
};

extern CompositorSeams compositorSeams;
void ResetCompositorSeams();
// The defaults that stand in for an owner not bound yet (for the start-up check).
std::vector<const void*> CompositorSeamPlaceholders();
