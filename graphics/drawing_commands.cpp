// The drawing commands: fills, the background and sprite cells straight onto
// the displayed picture, showing it, copying the button-set image to the
// window, and taking the window's picture back.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/compositor_seams.h"
#include "graphics/direct_drawing.h"
#include "graphics/layer_state.h"
#include "graphics/shared_surfaces.h"
#include "graphics/stretch_blt.h"
#include "graphics/kernels/transition_kernels.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "platform/window.h"

namespace {

// The background's name after `bgcopy`: saves then keep the picture itself.
constexpr const char* kCopiedBackgroundName = "*bgcpy";

// count operands, comma-separated.
template <int count>
void ReadNumbers(int32_t (&v)[count]) {
  // There is a comma before every operand but the first, so a three-number read takes "a, b, c".
  for (int i = 0; i < count; ++i) {
    if (i > 0) ExpectComma();
    v[i] = EvalNumExpr();
  }
}

// Each draw command evaluates its operands from the script and hands them straight to the matching
// direct-drawing call.
void CommandDrawClear() { DrawClearOnDisplay(); }

void CommandDrawFill() {
  int32_t v[3];
  ReadNumbers(v);
  DrawFillOnDisplay(v[0], v[1], v[2]);
}

void CommandDrawBg() { DrawBackgroundOnDisplay(); }

void CommandDrawBg2() {
  int32_t v[5];
  ReadNumbers(v);
  DrawBackgroundRotatedOnDisplay(v[0], v[1], v[2], v[3], v[4]);
}

void CommandDrawSp() {
  int32_t v[5];
  ReadNumbers(v);
  DrawSpriteOnDisplay(v[0], v[1], v[2], v[3], v[4]);
}

void CommandDrawSp2() {
  int32_t v[8];
  ReadNumbers(v);
  DrawSpriteRotatedOnDisplay(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], true);
}

void CommandDrawSp3() {
  int32_t v[9];
  ReadNumbers(v);
  DrawSpriteAffineOnDisplay(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

void CommandDrawText() { compositorSeams.drawTextWindowToDisplay(); }

// The whole window is invalidated with no rectangle, then updated at once, so the displayed
// picture reaches the screen before the script goes on.
void CommandDraw() {
  mainWindow->InvalidateMainWindow(nullptr, 0);
  platform::UpdateWindow(mainWindow->window);
}

// blt takes six operands: destination x, y, width and height, then source x and y. An optional
// source width and height follow, and default to the destination size, which draws unscaled.
void CommandBlt() {
  int32_t v[6];
  ReadNumbers(v);
  const int32_t dx = v[0], dy = v[1], dw = v[2], dh = v[3], sx = v[4], sy = v[5];
  int32_t sw = dw, sh = dh;
  if (SkipBlanks() == ',') {
    ExpectComma();
    sw = EvalNumExpr();
    ExpectComma();
    sh = EvalNumExpr();
  }
  Sprite* buttons = compositorSeams.buttonSetImage();
  // Nothing is drawn without a button-set image or with a zero or negative destination size. A
  // failed 24-bit copy also draws nothing.
  if (!buttons || !buttons->HasImage() || dw <= 0 || dh <= 0) return;
  // The window takes 24 bits; other depths go through a copy.
  Dib copy;
  const Dib* source = &buttons->dib;
  if (source->BitCount() != 24) {
    if (!copy.CreateEmptyDib(source->width, source->height, 24)) return;
    BitBlt(&copy, 0, 0, source->width, source->height, source, 0, 0);
    source = &copy;
  }
  platform::WindowDc dc(mainWindow->window);
  // Nearest-neighbour stretch: a source size of 50 x 50 into 100 x 100 doubles each pixel.
  StretchImageNearest(dc.Image(), dx, dy, dw, dh, source->View(), sx, sy, sw, sh);
  // The marked rectangle is cut at the screen's right and bottom edges. The sums are taken in 64
  // bits so a huge x plus width cannot wrap.
  const platform::Rect drawn{dx, dy, static_cast<int>(std::min<int64_t>(int64_t{dx} + dw, screenWidth)),
                             static_cast<int>(std::min<int64_t>(int64_t{dy} + dh, screenHeight))};
  dc.MarkDrawn(drawn);
}

// The window's picture into displaySurface.
void ReadWindowIntoDisplay() {
  // Without a display surface there is nothing to read into, and the window is left alone.
  if (!sharedSurfaces.displaySurface.HasImage()) return;
  platform::WindowDc dc(mainWindow->window);
  CopyImageRect(sharedSurfaces.displaySurface.dib.View(), 0, 0, dc.Image(), 0, 0, screenWidth, screenHeight);
}

// The window's current picture is read into displaySurface first, so bgcopy captures what is on
// screen rather than what was last composed.
void CommandBgCopy() {
  ReadWindowIntoDisplay();
  BitBlt(&sharedSurfaces.backgroundSurface.dib, 0, 0, screenWidth, screenHeight, &sharedSurfaces.displaySurface.dib, 0,
         0);
  // Emptying the spec drops the file name the surface last held. LoadImageWithTag's same-spec
  // shortcut only fires on a non-empty spec.
  sharedSurfaces.backgroundSurface.spec[0] = '\0';
  std::strcpy(layerState.backgroundName, kCopiedBackgroundName);
}

void CommandOfsCpy() { ReadWindowIntoDisplay(); }

// bgcpy and ofscopy are aliases bound to the same handlers as bgcopy and ofscpy.
const CommandBinding kDrawingCommands[] = {
    {"drawclear", CommandDrawClear},
    {"drawfill", CommandDrawFill},
    {"drawbg", CommandDrawBg},
    {"drawbg2", CommandDrawBg2},
    {"drawsp", CommandDrawSp},
    {"drawsp2", CommandDrawSp2},
    {"drawsp3", CommandDrawSp3},
    {"drawtext", CommandDrawText},
    {"draw", CommandDraw},
    {"blt", CommandBlt},
    {"bgcopy", CommandBgCopy},
    {"bgcpy", CommandBgCopy},
    {"ofscpy", CommandOfsCpy},
    {"ofscopy", CommandOfsCpy},
};

}  // namespace

extern const CommandBindings drawingCommands = kDrawingCommands;
