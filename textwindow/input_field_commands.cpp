// The script's input commands: inputstr, input and inputnum ask through the
// input dialog; textfield types into an edit control over the picture until
// Enter, Tab, Esc on an empty field or a click elsewhere, with the
// animations running.
#include <algorithm>
#include <string>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "core/plugin_results.h"
#include "graphics/texts.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/text_field.h"
#include "platform/transcript.h"
#include "platform/window.h"
#include "textwindow/animation_tick.h"
#include "textwindow/input_dialog.h"
#include "textwindow/texts.h"

namespace {

constexpr const char* kInputStrOperand = FilledText<kFirstOperandStrVar, "inputstr">;
constexpr const char* kInputOperand = FilledText<kFirstOperandStrVar, "input">;
constexpr const char* kInputNumOperand = FilledText<kFirstOperandNumVar, "inputnum">;
constexpr const char* kFieldFace = kMsGothicFace;
// The control id of the textfield's edit control under the main window.
constexpr int kTextFieldId = 1;

// A string expression cut to the 255 bytes the dialog's fields hold.
void ReadBoundedText(char* target) {
  std::string text;
  ReadStringExpr(text);
  // Bounded to kInputTextSize, so at most 255 bytes plus the terminator.
  platform::CopySjisBounded(target, kInputTextSize, text);
}

// The four sizes are taken when a ',' follows the last fixed operand.
void ReadOptionalSizes() {
  InputDialog& s = inputDialog;
  // Cleared first so a previous command's sizes never carry over when this one gives none.
  s.inputSizesGiven = 0;
  if (SkipBlanks() != ',') return;
  s.inputSizesGiven = 1;
  // Four values in order: dialog width, dialog height, edit width, edit height, each after a
  // comma.
  for (int32_t& size : s.inputSizeArg) {
    ExpectComma();
    size = EvalNumExpr();
  }
}

// Operands: target string variable, prompt, default (only with withDefault), byte limit,
// full-width flag, optional sizes. The prompt goes into inputResult because the dialog shows it
// from there and then overwrites it with the entry.
void AskForText(const char* operandError, bool withDefault) {
  InputDialog& s = inputDialog;
  const int32_t var = ReadStrVarTarget(kCaptionSyntaxError, operandError);
  ExpectComma();
  ReadBoundedText(s.inputResult);
  // Without a default, Esc cannot end the dialog.
  s.inputDefaultText[0] = '\0';
  if (withDefault) {
    ExpectComma();
    ReadBoundedText(s.inputDefaultText);
  }
  ExpectComma();
  s.inputMaxLength = EvalNumExpr();
  ExpectComma();
  s.inputFullWidthOnly = EvalNumExpr();
  ReadOptionalSizes();
  // Reset because inputnum and the variable editor leave number mode on.
  s.inputNumberMode = 0;
  RunInputDialog();
  // After Esc this is the default text rather than a typed entry.
  strVars[var].Assign(s.inputResult);
}

void CommandInputStr() { AskForText(kInputStrOperand, false); }
void CommandInput() { AskForText(kInputOperand, true); }

// Operands are only the target, the prompt and the optional sizes. The byte limit and the
// full-width rule are forced off for numbers.
void CommandInputNum() {
  InputDialog& s = inputDialog;
  const int32_t var = ReadNumVarTarget(kCaptionSyntaxError, kInputNumOperand);
  ExpectComma();
  ReadBoundedText(s.inputResult);
  s.inputDefaultText[0] = '\0';
  ReadOptionalSizes();
  s.inputNumberMode = 1;
  s.inputMaxLength = -1;
  s.inputFullWidthOnly = 0;
  RunInputDialog();
  numVars[var] = ParseInputNumber(s.inputResult);  // no intlimit clamp
}

// The edit control's own procedure, replaced by InputEditProc in CommandTextField. Every message
// that procedure does not swallow is passed on to it.
platform::WindowProc editOriginalProc = nullptr;

// Tab, Enter and Esc end or empty the field and go no further.
platform::LResult InputEditProc(platform::WindowHandle field, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam) {
  if (message == platform::WM_KEYDOWN) {
    switch (wParam) {
      case platform::VK_TAB:
        // Tab alone sets getretValue to 1, so the script can tell Tab from Enter or a click. Both
        // set leftClicked, which ends the field's loop.
        getretValue = 1;
        inputFlags.leftClicked = 1;
        // Returning 0 keeps the key from reaching the edit control.
        return 0;
      case platform::VK_RETURN:
        inputFlags.leftClicked = 1;
        return 0;
      case platform::VK_ESCAPE:
        // A first Esc empties a non-empty field; Esc on an empty field ends input.
        if (platform::SendMessage(field, platform::WM_GETTEXTLENGTH, 0, 0) > 0)
          platform::SendMessage(field, platform::WM_SETTEXT, 0, reinterpret_cast<platform::LParam>(""));
        else
          inputFlags.leftClicked = 1;
        return 0;
      default:
        break;
    }
  }
  return editOriginalProc(field, message, wParam, lParam);
}

std::string FieldText(platform::WindowHandle field) {
  char text[kInputTextSize] = {};
  // Reads at most 256 bytes including the terminator.
  platform::SendMessage(field, platform::WM_GETTEXT, sizeof text, reinterpret_cast<platform::LParam>(text));
  char bounded[kInputTextSize];
  platform::CopySjisBounded(bounded, sizeof bounded, text);  // never half a character
  return bounded;
}

void CommandTextField() {
  // Set to 0 here so that only a Tab during this command leaves 1.
  getretValue = 0;
  const int32_t var = ReadStrVarTarget(kCaptionError, kTextFieldOperand);
  // left, top, right, bottom, then the font width and height.
  int32_t place[6];
  for (int32_t& operand : place) {
    ExpectComma();
    operand = EvalNumExpr();
  }
  ExpectComma();
  const int32_t fullWidthOnly = EvalNumExpr();
  const auto [left, top, right, bottom, fontWidth, fontHeight] = place;
  // A rectangle given the wrong way round still makes a field of one pixel.
  const int64_t width = std::max<int64_t>(1, int64_t{right} - left + 1);
  // 64-bit arithmetic keeps extreme operands from overflowing. Example: left 10 and right 109 give
  // width 100; left 10 and right 5 give -4, which becomes 1.
  const int64_t height = std::max<int64_t>(1, int64_t{bottom} - top + 1);
  const platform::Rect rect{left, top, static_cast<int>(left + width), static_cast<int>(top + height)};
  // The field opens holding the variable's current text.
  platform::WindowHandle field = platform::CreateTextField(mainWindow->window, kTextFieldId, rect, strVars[var].c_str(),
                                                           kFieldFace, fontWidth, fontHeight);
  // If creation fails, the command ends with the variable unchanged and getretValue 0.
  if (!field) return;
  platform::MarkInputField(field);
  platform::SetFocus(field);
  editOriginalProc = platform::SetWindowProcedure(field, InputEditProc);
  for (;;) {
    // leftClicked is set either by InputEditProc's keys or by a click on the main window outside
    // the field.
    platform::NoteWaitingForPlayer();
    if (mainWindow->PumpMessageAfterSleep()) {
      if (mainWindow->lastMessage == platform::WM_DESTROY) return;  // stores nothing
      if (inputFlags.leftClicked) {
        inputFlags.leftClicked = 0;
        const std::string text = FieldText(field);
        // The refusal keeps the field and its text, returns focus to it and waits for the next end
        // of input.
        if (fullWidthOnly && !AllFullWidth(text)) {
          platform::MessageBox(field, kNeedFullWidth, kCaptionTextInput, platform::MB_OK);
          platform::SetFocus(field);
          continue;
        }
        strVars[var].Assign(text.c_str());
        platform::RecordWaitTranscript("input", platform::Cp932ToUtf8(text));
        break;
      }
    }
    // Animations advance on every pass, whether or not a message came, with a 1 ms sleep.
    AdvanceAnimations();
    platform::Sleep(1);
  }
  // Closed only while it still exists. The WM_DESTROY return above skips this step.
  if (platform::IsWindow(field)) platform::SendMessage(field, platform::WM_CLOSE, 0, 0);
}

// Script names bound to their handlers.
const CommandBinding kInputFieldCommands[] = {
    {"inputstr", CommandInputStr},
    {"input", CommandInput},
    {"inputnum", CommandInputNum},
    {"textfield", CommandTextField},
};

}  // namespace

extern const CommandBindings inputFieldCommands = kInputFieldCommands;
