// The input dialog's procedure and checks, and the variable editor built on
// it. The dialog belongs to the main window and runs on the shared modal
// loop, so the 30 ms timer's upkeep goes on while the script waits.
#include "textwindow/input_dialog.h"

#include <cstring>
#include <string>

#include "core/main_window.h"
#include "interpreter/variables.h"
#include "platform/dialog_model.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/text_field.h"
#include "platform/transcript.h"
#include "platform/window.h"
#include "textwindow/texts.h"

// The one shared settings block. The script commands and the variable editor fill it in,
// RunInputDialog shows it, and the caller then reads the answer from inputResult.
InputDialog inputDialog;

namespace {

using platform::ControlKind;
using platform::ControlTemplate;

// 255 bytes, which leaves room for the terminator in the 256-byte buffers.
constexpr int32_t kLongestInput = kInputTextSize - 1;
constexpr int kButtonMarginPoints = 20;

// Turns an x, y, width and height into the rect the template wants, with right = x + w and bottom
// = y + h.
ControlTemplate Control(ControlKind kind, int id, const char* text, int x, int y, int w, int h) {
  return ControlTemplate{kind, id, text, platform::Rect{x, y, x + w, y + h}, 0};
}

// A limit below 1 means 255. This covers the -1 that number mode and the variable editor set.
int32_t MaxLength(const InputDialog& s) { return s.inputMaxLength < 1 ? kLongestInput : s.inputMaxLength; }

// The optional sizes: the dialog keeps its top-left corner, the edit box its
// place; the button takes the edit box's top and height at the right edge.
void ApplySizes(platform::WindowHandle dialog) {
  const InputDialog& s = inputDialog;
  // The width is converted once because the button's place is measured from the dialog's right
  // edge too.
  const int dialogWidth = PointsToPixels(s.inputSizeArg[0]);
  platform::SetWindowPos(dialog, 0, 0, dialogWidth, PointsToPixels(s.inputSizeArg[1]),
                         platform::SWP_NOMOVE | platform::SWP_NOZORDER);
  platform::WindowHandle edit = platform::GetDlgItem(dialog, kInputEditBox);
  platform::WindowHandle button = platform::GetDlgItem(dialog, kInputOkButton);
  // The edit box keeps the left and top it got from the template; only its width and height come
  // from the script.
  const platform::Rect editPlace = edit->control->pixels;
  const platform::Rect editRect{editPlace.left, editPlace.top, editPlace.left + PointsToPixels(s.inputSizeArg[2]),
                                editPlace.top + PointsToPixels(s.inputSizeArg[3])};
  platform::MoveDlgItem(edit, editRect);
  const int buttonWidth = button->control->pixels.Width();
  // Example: a 300-pixel dialog, a 53-pixel button and a 20-point margin at 96 dpi (27 pixels)
  // give 300 - 53 - 27 - 1 = 219. The right edge is then 219 + 53 + 1 = 273, which is exactly the
  // margin in from the dialog's width.
  const int buttonX = dialogWidth - buttonWidth - PointsToPixels(kButtonMarginPoints) - 1;
  platform::MoveDlgItem(button, platform::Rect{buttonX, editRect.top, buttonX + buttonWidth + 1, editRect.bottom});
}

// The stop box's caption follows the mode, so number questions are titled as such.
void Refuse(platform::WindowHandle dialog, const char* message) {
  platform::MessageBox(dialog, message, inputDialog.inputNumberMode ? kCaptionNumber : kCaptionTextInput,
                       platform::MB_OK | platform::MB_ICONSTOP);
}

}  // namespace

// Built on the first call and reused afterwards. The three control ids are the ones
// InputDialogProc and ApplySizes look up.
const platform::DialogTemplate& InputDialogTemplate() {
  static const platform::DialogTemplate dialog{
      kCaptionTextInput, 227, 53,
      {Control(ControlKind::DefaultButton, kInputOkButton, kOkButtonText, 180, 25, 40, 20),
       Control(ControlKind::Edit, kInputEditBox, "", 7, 26, 153, 17),
       Control(ControlKind::Static, kInputPrompt, "", 7, 7, 213, 13)}};
  return dialog;
}

// Only bytes at even offsets are tested, and trail bytes are not looked at. An empty text passes.
// For a lead pair followed by "A", offset 2 holds 'A', so the result is false.
bool AllFullWidth(std::string_view textSjis) {
  for (size_t i = 0; i < textSjis.size(); i += 2)
    if (!platform::IsSjisLeadByte(static_cast<unsigned char>(textSjis[i]))) return false;
  return true;
}

// Number mode only checks characters: digits anywhere, and '-' only as the first byte, so "12-3"
// is refused. An empty answer passes and parses as 0. Length and full-width are not checked in
// number mode. Text mode checks empty, then length, then full-width, and the first of these to
// fail gives the message.
const char* InputRefusal(std::string_view textSjis, const InputDialog& s) {
  if (s.inputNumberMode) {
    for (size_t i = 0; i < textSjis.size(); ++i) {
      const char c = textSjis[i];
      if (!(c >= '0' && c <= '9') && !(c == '-' && i == 0)) return kNeedNumber;
    }
    return nullptr;
  }
  if (textSjis.empty()) return kNeedText;
  // The length is in bytes, so one double-byte character counts as 2 against the limit.
  if (static_cast<int64_t>(textSjis.size()) > MaxLength(s)) return kTooLong;
  if (s.inputFullWidthOnly && !AllFullWidth(textSjis)) return kNeedFullWidth;
  return nullptr;
}

// Digits are added up in unsigned 32 bits, so overflow wraps with defined results. Parsing stops
// at the first non-digit. For "-5", value is 5 and 0u - 5 casts back to -5. "4294967297" wraps to
// 1.
int32_t ParseInputNumber(std::string_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// points x dpi / 72, rounded half away from zero, with the product in 64 bits. At 96 dpi, 20
// points gives (1920 + 36) / 72 = 27, and -20 gives -27.
int PointsToPixels(int32_t points) {
  const int64_t product = static_cast<int64_t>(points) * platform::LogPixels();
  return static_cast<int>(product >= 0 ? (product + 36) / 72 : (product - 36) / 72);
}

platform::LResult InputDialogProc(platform::WindowHandle dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam) {
  InputDialog& s = inputDialog;
  // The prompt is shown from inputResult before that buffer is reused for the answer. The sizes
  // are applied before the texts and the focus are set.
  if (message == platform::WM_INITDIALOG) {
    if (s.inputNumberMode) platform::SetWindowText(dialog, kCaptionNumber);
    if (s.inputSizesGiven) ApplySizes(dialog);
    platform::SetDlgItemText(dialog, kInputEditBox, s.inputDefaultText);
    platform::SetDlgItemText(dialog, kInputPrompt, s.inputResult);
    platform::WindowHandle edit = platform::GetDlgItem(dialog, kInputEditBox);
    platform::MarkInputField(edit);
    platform::SetFocus(edit);
    return 0;
  }
  if (message != platform::WM_COMMAND) return 0;
  const unsigned id = platform::LoWord(wParam);
  // Esc or close does nothing when there is no default text. Otherwise the default becomes the
  // answer; both buffers are 256 bytes, so the whole block is copied.
  if (id == static_cast<unsigned>(platform::IDCANCEL)) {
    if (s.inputDefaultText[0] == '\0') return 0;
    std::memcpy(s.inputResult, s.inputDefaultText, sizeof s.inputResult);
    platform::EndDialog(dialog, platform::IDCANCEL);
    return 1;
  }
  if (id != static_cast<unsigned>(kInputOkButton)) return 0;
  // The entry replaces inputResult even when it will be refused. The dialog stays open, and the
  // next OK reads the box again.
  platform::CopySjisBounded(s.inputResult, sizeof s.inputResult, platform::GetDlgItemText(dialog, kInputEditBox));
  // A refusal returns 1 without EndDialog, so the player can correct the entry.
  if (const char* refusal = InputRefusal(s.inputResult, s)) {
    Refuse(dialog, refusal);
    return 1;
  }
  platform::EndDialog(dialog, platform::IDOK);
  return 1;
}

// Blocks until EndDialog, then records the answer as UTF-8. After Esc that answer is the default
// text.
void RunInputDialog() {
  platform::DialogBox(mainWindow->window, InputDialogTemplate(), InputDialogProc);
  platform::RecordWaitTranscript("input", platform::Cp932ToUtf8(inputDialog.inputResult));
}

void RunVariableEditor() {
  InputDialog& s = inputDialog;
  // Each question resets every setting, so nothing from an earlier script dialog carries over.
  auto ask = [&s] {
    s.inputNumberMode = 1;
    s.inputMaxLength = -1;
    s.inputFullWidthOnly = 0;
    s.inputSizesGiven = 0;
    s.inputDefaultText[0] = '\0';
    RunInputDialog();
    return ParseInputNumber(s.inputResult);
  };
  const int32_t variable = ask();
  const int32_t value = ask();
  // A variable number outside 0 to kVariableCount - 1 drops the value. An empty first answer
  // parses as 0 and so targets variable 0.
  if (variable >= 0 && variable < kVariableCount) numVars[variable] = value;
}
