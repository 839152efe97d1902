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
#include "interpreter/script_buffer.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"
#include "platform/input.h"
#include "textwindow/text_window.h"
#include "textwindow/wait_modes.h"

namespace {

// カーソルは０（通常）と１（クリック消去用）です。
constexpr const char* kCursorNumber =
    "\x83J\x81[\x83\x5C\x83\x8B\x82\xCD\x82O\x81i\x92\xCA\x8F\xED\x81j\x82\xC6\x82P\x81i\x83N\x83\x8A\x83" "b\x83N"
    "\x8F\xC1\x8B\x8E\x97p\x81j\x82\xC5\x82\xB7\x81" "B";
// getmouseposの第一引数は数字変数です。 / 第ニ (katakana ニ)
constexpr const char* kMouseXOperand =
    "getmousepos\x82\xCC\x91\xE6\x88\xEA\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7\x81" "B";
constexpr const char* kMouseYOperand =
    "getmousepos\x82\xCC\x91\xE6\x83j\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7\x81" "B";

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
