// The pointer and click-cursor commands: getmousepos and movemousecursor
// read and warp the pointer in the main window's client coordinates;
// setcursor and abssetcursor choose the two click-wait cursors' images and
// where they stand (after the text or at a fixed pixel).
#include <string>

#include "core/error_captions.h"
#include "core/main_window.h"
#include "core/save_state_seams.h"
#include "graphics/image_load_settings.h"
#include "graphics/image_loader.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"
#include "platform/input.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"
#include "textwindow/wait_modes.h"

namespace {

constexpr const char* kMouseXOperand = FilledText<kFirstOperandNumVar, "getmousepos">;
constexpr const char* kMouseYOperand = FilledText<kNthOperandNumVar, "getmousepos", kOrdinalTwoKana>;

void SetCursor(int32_t relative) {
  const int32_t n = EvalNumExpr();
  ExpectComma();
  std::string spec;
  ReadStringExpr(spec);
  ExpectComma();
  const int32_t x = EvalNumExpr();
  ExpectComma();
  const int32_t y = EvalNumExpr();
  if (n != 0 && n != 1) ReportError(kCaptionError, kCursorNumber);
  TextWindow& tw = textWindow;
  tw.clickCursorRelative[n] = relative;
  SetClickCursorImage(n, spec.c_str());
  tw.clickCursorOffsetX[n] = x;
  tw.clickCursorOffsetY[n] = y;
}

void CommandSetCursor() { SetCursor(1); }
void CommandAbsSetCursor() { SetCursor(0); }

// Raw client coordinates, outside the window too, without the intlimit clamp.
void CommandGetMousePos() {
  const int32_t xVar = ReadNumVarTarget(kCaptionSyntaxError, kMouseXOperand);
  ExpectComma();
  const int32_t yVar = ReadNumVarTarget(kCaptionSyntaxError, kMouseYOperand);
  int x = 0, y = 0;
  platform::GetCursorPos(mainWindow->window, &x, &y);
  numVars[xVar] = x;
  numVars[yVar] = y;
}

void CommandMoveMouseCursor() {
  const int32_t x = EvalNumExpr();
  ExpectComma();
  const int32_t y = EvalNumExpr();
  platform::SetCursorPos(mainWindow->window, x, y);
}

void CaptureCursorNames(std::string (&names)[2]) {
  for (int k = 0; k < 2; ++k) names[k] = waitModes.cursorImageNames[k];
}

// A load puts the game's own cursors back, quietly, and the default for a
// cursor the game never set.
void RestoreCursorNames(const std::string (&names)[2]) {
  for (int k = 0; k < 2; ++k) {
    if (names[k].empty()) {
      LoadDefaultClickCursor(k);
      continue;
    }
    imageLoadQuiet = 1;
    SetClickCursorImage(k, names[k].c_str());
    imageLoadQuiet = 0;
  }
}

const CommandBinding kMouseCursorCommands[] = {
    {"setcursor", CommandSetCursor},
    {"abssetcursor", CommandAbsSetCursor},
    {"getmousepos", CommandGetMousePos},
    {"movemousecursor", CommandMoveMouseCursor},
};

}  // namespace

void SetClickCursorImage(int n, const char* spec) {
  char* name = waitModes.cursorImageNames[n];
  platform::CopySjisBounded(name, sizeof waitModes.cursorImageNames[n], spec);
  LoadImageJpegFallback(&waitModes.cursorSurfaces[n], name);
}

void BindClickCursorSeams() {
  saveStateSeams.clickCursors = {.capture = CaptureCursorNames, .restore = RestoreCursorNames};
}

extern const CommandBindings mouseCursorCommands = kMouseCursorCommands;
