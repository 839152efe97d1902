// The script's input queries and developer aids: the gamepad, the mouse
// button, the skip key, the debug window and its log.
#include <cstdio>

#include "app/debug_window.h"
#include "core/engine_settings.h"
#include "core/error_captions.h"
#include "core/main_window.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/files.h"
#include "platform/gamepad.h"
#include "platform/input.h"

namespace {

// There is one operand description for each getjoypad operand, in order. Each is handed to the
// reader for its error text.
constexpr const char* kJoypadOperands[10] = {
    FilledText<kNthOperandNumVar, "getjoypad", kOrdinalOne>,
    FilledText<kNthOperandNumVar, "getjoypad", kOrdinalTwoKana>,
    FilledText<kNthOperandNumVar, "getjoypad", kOrdinalThree>,
    FilledText<kNthOperandNumVar, "getjoypad", kOrdinalFour>,
    FilledText<kNthOperandNumVar, "getjoypad", kOrdinalFive>,
    FilledText<kNthOperandNumVar, "getjoypad", kOrdinalSix>,
    FilledText<kNthOperandNumVar, "getjoypad", kOrdinalSeven>,
    FilledText<kNthOperandNumVar, "getjoypad", kOrdinalEight>,
    FilledText<kNthOperandNumVar, "getjoypad", kOrdinalNine>,
    FilledText<kNthOperandNumVar, "getjoypad", kOrdinalTen>,
};
constexpr const char* kIsDownOperand = FilledText<kOperandNumVar, "isdown">;
constexpr const char* kChkDbgOperand = FilledText<kFirstOperandNumVar, "chkdbg">;

// Each operand is '%' and a number expression naming the variable, set to 0
// at once; an unplugged pad leaves them at 0.
void CommandGetJoypad() {
  // The ten targets are x, y and eight buttons.
  int32_t vars[10];
  for (int i = 0; i < 10; ++i) {
    // A comma is expected before every operand except the first.
    if (i > 0) ExpectComma();
    vars[i] = ReadNumVarTargetExpr(kCaptionSyntaxError, kJoypadOperands[i]);
    // Each target is zeroed as soon as it is read, before the pad is queried.
    numVars[vars[i]] = 0;
  }
  platform::GamepadState pad;
  // When the pad cannot be read, all ten targets stay at 0.
  if (!platform::ReadGamepad(&pad)) return;
  numVars[vars[0]] = pad.x;
  numVars[vars[1]] = pad.y;
  for (int i = 0; i < 8; ++i) numVars[vars[2 + i]] = pad.buttons[i];
}

void CommandIsDown() {
  int32_t var = ReadNumVarTarget(kCaptionSyntaxError, kIsDownOperand);
  // The high bit (0x8000) of the key state means the left button is held right now.
  numVars[var] = (IsKeyDown(platform::VK_LBUTTON) & 0x8000) ? 1 : 0;
}

// The flag is only ever set here, never cleared.
void CommandCtrlAlt() { skipNeedsCtrlAlt = 1; }

void CommandCreateDebugWindow() { CreateDebugWindow(); }

// The script's value is stored as it is, so any value other than 0 switches the log on.
void CommandDebugLog() { debugLogOn = EvalNumExpr(); }

void CommandChkDbg() {
  int32_t var = ReadNumVarTarget(kCaptionSyntaxError, kChkDbgOperand);
  // The target is 1 when the marker file exists, else 0.
  numVars[var] = platform::FileExists(engine_settings::kDebugMarkerFile) ? 1 : 0;
}

void CommandTestFunc() {
  char text[64];
  // Sprite 1's animStart and cell go into one text, which is passed to ReportError as both of its
  // arguments.
  std::snprintf(text, sizeof text, "%d %d", static_cast<int>(sprites[1].animStart), sprites[1].cell);
  ReportError(text, text);
}

// This table maps each script command name to its handler and is exported through inputCommands
// below.
const CommandBinding kInputCommands[] = {
    {"getjoypad", CommandGetJoypad},
    {"isdown", CommandIsDown},
    {"ctrlalt", CommandCtrlAlt},
    {"createdebugwindow", CommandCreateDebugWindow},
    {"debuglog", CommandDebugLog},
    {"chkdbg", CommandChkDbg},
    {"testfunc", CommandTestFunc},
};

}  // namespace

extern const CommandBindings inputCommands = kInputCommands;
