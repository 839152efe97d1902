// What the core keeps of a dialog and its controls, shared with the backends
// (which show them and report what the user did through the core calls below).
#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/window_record.h"

namespace platform {

struct ControlState {
  ControlKind kind = ControlKind::Static;
  int id = 0;
  uint32_t style = 0;
  Rect pixels;  // in the dialog's client area
  std::string textSjis;
  std::vector<std::string> items;  // lists and combo boxes, Shift-JIS
  int selection = -1;
  bool checked = false;
  int rangeMin = 0;
  int rangeMax = 100;
  int position = 0;
  size_t textLimit = 0;  // 0 = none
  void* native = nullptr;  // the backend's widget
  bool hidden = false;     // ShowWindow(SW_HIDE): not shown, left out of the layout
  // The engine's open input field (an input dialog's edit box or a script's
  // text field): scripted text replaces what it holds and presses Enter.
  bool inputField = false;
};

struct DialogState {
  std::vector<Window*> controls;
  bool modal = false;
  bool ended = false;
  intptr_t result = 0;
  int widthPixels = 0;
  int heightPixels = 0;
  int x = -1;  // placement asked for; -1 = centred on the owner
  int y = -1;
  void* native = nullptr;
};

namespace core {

// The user changed a control: the model follows and the notification is
// posted to the dialog. Values: a check (0/1), a selection, a position.
void OnControlClicked(Window* control);
void OnControlValue(Window* control, int value);
void OnControlText(Window* control, const std::string& textSjis);
// Esc, the close box: WM_COMMAND(IDCANCEL); Enter: the default button.
void OnDialogCancel(Window* dialog);
void OnDialogEnter(Window* dialog);
ControlState* ControlOf(Window* window);
// Typed text held a character Shift-JIS has no form for: the edit control
// keeps its text and, once the queue reaches it, a stop box says so.
void RefuseUnmappableInput(Window* control);
// What the control procedures do with that request.
constexpr uint32_t kRefuseInputMessage = WM_USER + 0x7F01;
void ShowUnmappableInputBox(Window* control);

}  // namespace core
}  // namespace platform
