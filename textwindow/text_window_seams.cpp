// The message window's entries in the other rooms' seams. The reset and
// full-start steps are chained behind what other subsystems bound.
#include "textwindow/text_window_seams.h"

#include "graphics/compositor_seams.h"
#include "graphics/image_loader.h"
#include "interpreter/seams.h"
#include "interpreter/subroutine_commands.h"
#include "shell/shell_seams.h"
#include "textwindow/text_engine.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window.h"
#include "textwindow/window_operations.h"

namespace {

void (*previousReset)() = nullptr;
void (*previousFullStart)() = nullptr;

void ResetWithTextWindow() {
  if (previousReset) previousReset();
  ResetTextWindow();
}

void FullStartWithTextWindow() {
  if (previousFullStart) previousFullStart();
  ApplyTextFullStartDefaults();
}

void ReloadWindowImage() {
  TextWindow& tw = textWindow;
  if (tw.textWindowColorMode == kWindowColorModeImage && tw.textWindowImage[0] != '\0')
    LoadImageJpegFallback(&tw.textWindowSurface, tw.textWindowImage);
}

}  // namespace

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

  compositorSeams.composeTextWindow = [](const InclusiveRect& clip) { ComposeTextWindow(&clip); };
  compositorSeams.eraseTextWindow = EraseTextWindow;
  compositorSeams.reloadTextWindowImage = ReloadWindowImage;
  compositorSeams.textWindowVisible = &tw.textWindowVisible;
  compositorSeams.textWindowErased = &tw.textWindowErased;
  compositorSeams.textWindowErase = &tw.textWindowEraseSetting;

  shellSeams.rebuildTextLayer = RebuildTextLayer;
  if (shellSeams.resetSubsystems != ResetWithTextWindow) {
    previousReset = shellSeams.resetSubsystems;
    shellSeams.resetSubsystems = ResetWithTextWindow;
  }
  if (shellSeams.applyFullStartDefaults != FullStartWithTextWindow) {
    previousFullStart = shellSeams.applyFullStartDefaults;
    shellSeams.applyFullStartDefaults = FullStartWithTextWindow;
  }
}
