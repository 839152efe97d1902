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
#include "interpreter/script_buffer.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/files.h"
#include "platform/gamepad.h"
#include "platform/input.h"

namespace {

// getjoypadの第一引数 .. 第十引数は数字変数です。 (the second with katakana ニ)
#define OMBR_JOYPAD_OPERAND(ordinal) \
  "getjoypad\x82\xCC" ordinal "\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7\x81" "B"
constexpr const char* kJoypadOperands[10] = {
    OMBR_JOYPAD_OPERAND("\x91\xE6\x88\xEA"), OMBR_JOYPAD_OPERAND("\x91\xE6\x83j"),
    OMBR_JOYPAD_OPERAND("\x91\xE6\x8EO"),    OMBR_JOYPAD_OPERAND("\x91\xE6\x8El"),
    OMBR_JOYPAD_OPERAND("\x91\xE6\x8C\xDC"), OMBR_JOYPAD_OPERAND("\x91\xE6\x98Z"),
    OMBR_JOYPAD_OPERAND("\x91\xE6\x8E\xB5"), OMBR_JOYPAD_OPERAND("\x91\xE6\x94\xAA"),
    OMBR_JOYPAD_OPERAND("\x91\xE6\x8B\xE3"), OMBR_JOYPAD_OPERAND("\x91\xE6\x8F\x5C"),
};
#undef OMBR_JOYPAD_OPERAND
// isdownの引数は数字変数です。
constexpr const char* kIsDownOperand =
    "isdown\x82\xCC\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7\x81" "B";
// chkdbgの第一引数は数字変数です。
constexpr const char* kChkDbgOperand =
    "chkdbg\x82\xCC\x91\xE6\x88\xEA\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7\x81" "B";

// Each operand is '%' and a number expression naming the variable, set to 0
// at once; an unplugged pad leaves them at 0.
void CommandGetJoypad() {
  int32_t vars[10];
  for (int i = 0; i < 10; ++i) {
    if (i > 0) ExpectComma();
    vars[i] = ReadNumVarTargetExpr(kCaptionSyntaxError, kJoypadOperands[i]);
    numVars[vars[i]] = 0;
  }
  platform::GamepadState pad;
  if (!platform::ReadGamepad(&pad)) return;
  numVars[vars[0]] = pad.x;
  numVars[vars[1]] = pad.y;
  for (int i = 0; i < 8; ++i) numVars[vars[2 + i]] = pad.buttons[i];
}

void CommandIsDown() {
  int32_t var = ReadNumVarTarget(kCaptionSyntaxError, kIsDownOperand);
  numVars[var] = (IsKeyDown(platform::VK_LBUTTON) & 0x8000) ? 1 : 0;
}

void CommandCtrlAlt() { skipNeedsCtrlAlt = 1; }

void CommandCreateDebugWindow() { CreateDebugWindow(); }

void CommandDebugLog() { debugLogOn = EvalNumExpr(); }

void CommandChkDbg() {
  int32_t var = ReadNumVarTarget(kCaptionSyntaxError, kChkDbgOperand);
  numVars[var] = platform::FileExists(engine_settings::kDebugMarkerFile) ? 1 : 0;
}

void CommandTestFunc() {
  char text[64];
  std::snprintf(text, sizeof text, "%d %d", static_cast<int>(sprites[1].animStart), sprites[1].cell);
  ReportError(text, text);
}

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
