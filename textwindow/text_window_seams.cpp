// The message window's entries in the other rooms' seams. The reset and
// full-start steps are chained behind what other subsystems bound.
#include "textwindow/text_window_seams.h"

#include <cstring>

#include "graphics/compositor_seams.h"
#include "graphics/dirty_rect.h"
#include "graphics/image_loader.h"
#include "interpreter/seams.h"
#include "interpreter/subroutine_commands.h"
#include "textwindow/button_seams.h"
#include "textwindow/choices.h"
#include "textwindow/lookback_viewer.h"
#include "textwindow/menu_dialogs.h"
#include "textwindow/system_menu.h"
#include "textwindow/text_engine.h"
#include "textwindow/text_log.h"
#include "textwindow/text_out.h"
#include "textwindow/text_sprites.h"
#include "textwindow/text_window.h"
#include "textwindow/wait_modes.h"
#include "textwindow/window_operations.h"

namespace {


// Reloads the window image only when the window is in image colour mode and has an image name; in
// any other case the surface is left as it is.
void ReloadWindowImage() {
  TextWindow& tw = textWindow;
  if (tw.textWindowColorMode == kWindowColorModeImage && tw.textWindowImage[0] != '\0')
    LoadImageJpegFallback(&tw.textWindowSurface, tw.textWindowImage);
}

// Returns the surface whenever an image name is set, whatever the colour mode, so the compositor
// can get a surface even while the window is shaded by colour; null means no name.
Sprite* WindowImage() {
  TextWindow& tw = textWindow;
  return tw.textWindowImage[0] != '\0' ? &tw.textWindowSurface : nullptr;
}

void AddWindowDirtyRect() {
  const TextWindow& tw = textWindow;
  AddDirtyRect(tw.textWindowLeft, tw.textWindowTop, tw.textWindowRightBottom[0], tw.textWindowRightBottom[1]);
}

// Ink only, in a COLORREF (0x00BBGGRR), for the overlays that borrow the
// window's TextOut.
void DrawTextOnSurface(Sprite* target, int x, int y, const char* text, const platform::FontRequest& font,
                       uint32_t inkColorRef) {
  if (target == nullptr || text == nullptr) return;
  TextDc dc;
  // The fifth argument is true only for an escapement of exactly -900; every other escapement
  // passes false.
  dc.font = CreateGlyphFont(font.height, font.width, font.weight, font.escapement == -900, font.face.c_str());
  // Swaps the red and blue bytes and drops the top byte, turning 0x00BBGGRR into 0x00RRGGBB: pure
  // red 0x000000FF becomes 0x00FF0000 for the TextDc.
  dc.textColor = ((inkColorRef & 0xFF) << 16) | (inkColorRef & 0xFF00) | ((inkColorRef >> 16) & 0xFF);
  dc.backgroundMode = BackgroundMode::kTransparent;
  TextOutA(*target, dc, x, y, text, static_cast<int>(std::strlen(text)));
}

}  // namespace

// Hands the interpreter and the compositor pointers to textWindow's own cells, so their reads and
// writes go straight to the window state. It must run before either of them uses these seams, and
// it finishes by binding the sibling subsystems' seams.
void BindTextWindowSeams() {
  TextWindow& tw = textWindow;
  interpreterSeams.displayText = DisplayText;
  interpreterSeams.setTextLogTag = SetTextLogTag;
  interpreterSeams.textColumn = &tw.textColumn;
  interpreterSeams.textLine = &tw.textLine;
  interpreterSeams.textColumns = &tw.textColumns;
  interpreterSeams.textRows = &tw.textRows;
  interpreterSeams.clickStrLines = &tw.clickStrLines;
  interpreterSeams.linePage = &tw.linePage[0];
  interpreterSeams.linePage2 = &tw.linePage[1];
  interpreterSeams.pageTag = &tw.pageTag;
  interpreterSeams.englishMode = &tw.englishMode;
  interpreterSeams.fullWidthBrackets = &tw.fullWidthBrackets;
  returnResumeCells.returnedFromGosub = &tw.returnedFromGosub;
  returnResumeCells.clickCursorKind = &tw.clickCursorKind;

  // Adapts the reference-taking seam to ComposeTextWindow's pointer, so a call through this seam
  // always passes a clip and never asks for the whole window.
  compositorSeams.composeTextWindow = [](const InclusiveRect& clip) { ComposeTextWindow(&clip); };
  compositorSeams.eraseTextWindow = EraseTextWindow;
  compositorSeams.reloadTextWindowImage = ReloadWindowImage;
  compositorSeams.textWindowVisible = &tw.textWindowVisible;
  compositorSeams.textWindowErased = &tw.textWindowErased;
  compositorSeams.textWindowErase = &tw.textWindowEraseSetting;
  compositorSeams.drawTextWindowToDisplay = DrawTextWindowToDisplay;
  compositorSeams.drawTextOnSurface = DrawTextOnSurface;
  compositorSeams.textWindowImage = WindowImage;
  compositorSeams.addTextWindowDirtyRect = AddWindowDirtyRect;
  // Reads nextFontFace at each call, so the compositor sees a face set after binding.
  compositorSeams.nextFontFace = [] { return static_cast<const char*>(textWindow.nextFontFace); };
  BindButtonSeams();
  BindLookbackSeams();
  BindTextSpriteSeams();
  BindChoiceSeams();
  BindMenuDialogSeams();
  BindClickCursorSeams();
  BindSystemMenuSeams();
}

// After the reset, both default cursors (0 line wait, 1 page wait) are loaded again, so the first
// wait after a reset has a cursor.
void ResetTextWindowForEngine() {
  ResetTextWindow();
  for (int k = 0; k < 2; ++k) LoadDefaultClickCursor(k);
}
