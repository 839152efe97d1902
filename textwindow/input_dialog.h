// The input dialog "IDD_DIALOG": a prompt, an edit box and one button, for
// the script's text and number questions and the menu bar's variable editor.
// Each refusal (empty, too long, not all full-width, not a number) shows a
// stop box and keeps the dialog open.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dialog.h"
#include "platform/texts.h"
#include "textwindow/texts.h"

constexpr int kInputTextSize = 256;
constexpr int kInputOkButton = 1000;
constexpr int kInputEditBox = 1001;
constexpr int kInputPrompt = 1002;

// The settings each dialog command sets anew.
struct InputDialog {
  char inputResult[kInputTextSize] = {};       // the prompt before, the entry after
  char inputDefaultText[kInputTextSize] = {};  // what Esc returns; empty: Esc does nothing
  int32_t inputMaxLength = 255;                // bytes; below 1 means 255
  int32_t inputNumberMode = 0;                 // a number instead of a text
  int32_t inputFullWidthOnly = 0;
  int32_t inputSizesGiven = 0;
  int32_t inputSizeArg[4] = {};  // dialog w, h, edit w, h in points
};

extern InputDialog inputDialog;

const platform::DialogTemplate& InputDialogTemplate();
platform::LResult InputDialogProc(platform::WindowHandle dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);
// Runs the dialog on the main window with `inputDialog`'s settings; the
// answer is left in inputResult.
void RunInputDialog();

// Every byte at an even offset is a lead byte (the text is all double-byte).
bool AllFullWidth(std::string_view textSjis);
// The message of the refusal of `textSjis` under the settings, or null.
const char* InputRefusal(std::string_view textSjis, const InputDialog& settings);
// The leading digits after an optional '-', wrapping in 32 bits; 0 for an
// empty text or a lone '-'.
int32_t ParseInputNumber(std::string_view text);
// Points to pixels at the display's logical inch, rounded (MulDiv).
int PointsToPixels(int32_t points);

// Menu command 40005 with the variable editor on: two number dialogs, the
// variable's number and its new value.
void RunVariableEditor();
