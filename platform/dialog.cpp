// Dialogs and their controls as window records: a built-in procedure per
// control answers the control messages and keeps the backend's widget in
// step without notifying; what the user does is posted to the dialog.
#include "platform/dialog.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/backend.h"
#include "platform/dialog_model.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/modal_loop.h"
#include "platform/queue_internal.h"
#include "platform/texts.h"
#include "platform/window.h"

namespace platform {
namespace {

// A function-local static keeps the registry built on first use; MakeDialog appends each new
// dialog, so the order runs from the oldest to the innermost, and ReleaseDialog takes it out
// again.
std::vector<Window*>& Open() {
  static std::vector<Window*> dialogs;
  return dialogs;
}

bool HasList(ControlKind kind) { return kind == ControlKind::ListBox || kind == ControlKind::ComboBox; }

LParam ControlParam(Window* control) { return reinterpret_cast<LParam>(control); }

// Posted rather than sent: the dialog procedure sees the click only when the queue reaches it,
// never inside the backend's input handling. The parameter packs the control's id with the
// notification code.
void NotifyCommand(Window* control, unsigned code) {
  PostMessage(control->owner, WM_COMMAND, MakeWParam(static_cast<unsigned>(control->control->id), code),
              ControlParam(control));
}

// Copies at most size - 1 bytes and always terminates the copy. For example, "abcdef" into a
// buffer of size 4 gives "abc" and returns 3. A null buffer or a size of 0 writes nothing and
// returns 0.
LResult CopyText(const std::string& text, WParam size, LParam buffer) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
  reinterpret_cast<char*>(buffer)[n] = '\0';
  return static_cast<LResult>(n);
}

// Radio buttons of one group: from the last WS_GROUP at or before the button
// to the next one.
void UncheckGroupOf(Window* button) {
  auto& controls = button->owner->dialog->controls;
  auto at = std::find(controls.begin(), controls.end(), button);
  auto first = at;
  while (first != controls.begin() && !((*first)->control->style & WS_GROUP)) --first;
  for (auto it = first; it != controls.end(); ++it) {
    if (it != first && ((*it)->control->style & WS_GROUP)) break;
    ControlState* c = (*it)->control;
    if (*it != button && c->kind == ControlKind::RadioButton && c->checked) {
      c->checked = false;
      backend::SyncNativeControl(*it);
    }
  }
}

// One body serves both kinds by choosing the message id that matches the control's kind. Each
// change syncs the native widget but posts no notification.
LResult ListMessage(Window* window, ControlState* c, uint32_t id, WParam w, LParam l) {
  bool combo = c->kind == ControlKind::ComboBox;
  const LResult err = combo ? CB_ERR : LB_ERR;
  // wParam goes through intptr_t so that a -1 index stays -1 instead of becoming a huge unsigned
  // value.
  auto index = static_cast<int>(static_cast<intptr_t>(w));
  auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < c->items.size(); };
  auto changed = [&](LResult r) {
    backend::SyncNativeControl(window);
    return r;
  };
  const char* text = reinterpret_cast<const char*>(l);
  if (id == (combo ? CB_ADDSTRING : LB_ADDSTRING)) {
    c->items.emplace_back(text ? text : "");
    return changed(static_cast<LResult>(c->items.size() - 1));
  }
  if (id == (combo ? CB_INSERTSTRING : LB_INSERTSTRING)) {
    // A negative index appends, and an index equal to the count also appends. Example: with 3
    // items, selection 1 and an insert at 1, the selection moves to 2 and so stays on the same
    // string.
    size_t at = index < 0 ? c->items.size() : static_cast<size_t>(index);
    if (at > c->items.size()) return err;
    c->items.insert(c->items.begin() + static_cast<std::ptrdiff_t>(at), text ? text : "");
    if (c->selection >= static_cast<int>(at)) ++c->selection;
    return changed(static_cast<LResult>(at));
  }
  if (id == (combo ? CB_DELETESTRING : LB_DELETESTRING)) {
    if (!valid(index)) return err;
    c->items.erase(c->items.begin() + index);
    // Deleting the selected item leaves no selection, and a later selection shifts down by one.
    // The call returns the number of items left.
    if (c->selection == index) c->selection = -1;
    else if (c->selection > index) --c->selection;
    return changed(static_cast<LResult>(c->items.size()));
  }
  if (id == (combo ? CB_RESETCONTENT : LB_RESETCONTENT)) {
    c->items.clear();
    c->selection = -1;
    return changed(0);
  }
  if (id == (combo ? CB_GETCOUNT : LB_GETCOUNT)) return static_cast<LResult>(c->items.size());
  if (id == (combo ? CB_GETCURSEL : LB_GETCURSEL)) return c->selection < 0 ? err : c->selection;
  if (id == (combo ? CB_SETCURSEL : LB_SETCURSEL)) {
    // An out-of-range index, -1 included, clears the selection and returns the error value, yet
    // the widget is still synced.
    c->selection = valid(index) ? index : -1;
    changed(0);
    return valid(index) ? index : err;
  }
  if (id == (combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN))
    return valid(index) ? static_cast<LResult>(c->items[static_cast<size_t>(index)].size()) : err;
  if (id == (combo ? CB_GETLBTEXT : LB_GETTEXT)) {
    if (!valid(index) || !l) return err;
    // The caller's buffer is large enough by the window system's contract.
    const std::string& item = c->items[static_cast<size_t>(index)];
    // The copy includes the terminator, so the caller's buffer needs the item's length plus one
    // byte.
    std::memcpy(reinterpret_cast<char*>(l), item.c_str(), item.size() + 1);
    return static_cast<LResult>(item.size());
  }
  return 0;
}

// The procedure of every control.
LResult ControlProc(WindowHandle window, uint32_t id, WParam w, LParam l) {
  ControlState* c = window->control;
  if (!c) return 0;
  switch (id) {
    case WM_SETTEXT:
      // A null lParam stands for empty text. Text longer than a nonzero limit is cut to that many
      // bytes, and the call returns 1.
      c->textSjis = l ? reinterpret_cast<const char*>(l) : "";
      if (c->textLimit && c->textSjis.size() > c->textLimit) c->textSjis.resize(c->textLimit);
      backend::SyncNativeControl(window);
      return 1;
    case WM_GETTEXT: return CopyText(c->textSjis, w, l);
    case WM_GETTEXTLENGTH: return static_cast<LResult>(c->textSjis.size());
    case BM_GETCHECK: return c->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      // Any wParam other than BST_CHECKED unchecks the button. Checking a radio button clears the
      // rest of its group.
      c->checked = w == BST_CHECKED;
      if (c->checked && c->kind == ControlKind::RadioButton) UncheckGroupOf(window);
      backend::SyncNativeControl(window);
      return 0;
    // Only stores the limit, leaving the current text as it is; the limit applies from the next
    // WM_SETTEXT or typed change on.
    case EM_LIMITTEXT: c->textLimit = static_cast<size_t>(w); return 0;
    case EM_SETSEL: return 0;
    case core::kRefuseInputMessage: core::ShowUnmappableInputBox(window); return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case TBM_GETPOS: return c->position;
    case TBM_GETRANGEMIN: return c->rangeMin;
    case TBM_GETRANGEMAX: return c->rangeMax;
    case TBM_SETRANGE:
      // 16-bit halves, as the window system packs them.
      c->rangeMin = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(l)));
      c->rangeMax = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(l)));
      // The upper bound is never below the lower one, so std::clamp gets a valid range. Example: a
      // range of 10..5 pins the position at 10.
      c->position = std::clamp(c->position, c->rangeMin, std::max(c->rangeMin, c->rangeMax));
      backend::SyncNativeControl(window);
      return 0;
    case TBM_SETPOS:
      c->position = std::clamp(static_cast<int>(l), c->rangeMin, std::max(c->rangeMin, c->rangeMax));
      backend::SyncNativeControl(window);
      return 0;
    default:
      // Any other message goes to the list handler for list and combo boxes only; every other kind
      // answers 0.
      if (HasList(c->kind)) return ListMessage(window, c, id, w, l);
      return 0;
  }
}

// Example sizes: 100 by 50 dialog units become 150 by 81 pixels (100*6/4 and 50*13/8). Controls
// keep the template's order, which the radio group walk relies on. The native dialog is created
// only after every control record exists.
Window* MakeDialog(WindowHandle owner, const DialogTemplate& t, WindowProc procedure, bool modal) {
  auto dialog = std::make_unique<Window>();
  dialog->procedure = procedure;
  dialog->isDialog = true;
  // An owner that is not a live window is dropped, so the dialog has none.
  dialog->owner = IsWindow(owner) ? owner : nullptr;
  dialog->titleUtf8 = Cp932ToUtf8(t.captionSjis);
  dialog->clientWidth = std::max(1, DialogUnitsToPixelsX(t.width));
  dialog->clientHeight = std::max(1, DialogUnitsToPixelsY(t.height));
  dialog->dialog = new DialogState;
  dialog->dialog->modal = modal;
  dialog->dialog->widthPixels = dialog->clientWidth;
  dialog->dialog->heightPixels = dialog->clientHeight;
  // The record store takes ownership here; from now on only the raw pointer is used.
  Window* raw = core::AddWindowRecord(std::move(dialog));
  for (const ControlTemplate& ct : t.controls) {
    auto control = std::make_unique<Window>();
    control->procedure = ControlProc;
    control->owner = raw;
    control->control = new ControlState;
    ControlState* c = control->control;
    c->kind = ct.kind;
    c->id = ct.id;
    c->style = ct.style;
    c->textSjis = ct.textSjis;
    // Each edge converts on its own axis; the rect stays in left, top, right, bottom form.
    c->pixels = Rect{DialogUnitsToPixelsX(ct.rect.left), DialogUnitsToPixelsY(ct.rect.top),
                     DialogUnitsToPixelsX(ct.rect.right), DialogUnitsToPixelsY(ct.rect.bottom)};
    raw->dialog->controls.push_back(core::AddWindowRecord(std::move(control)));
  }
  backend::CreateNativeDialog(raw);
  Open().push_back(raw);
  return raw;
}

}  // namespace

namespace core {

// Returns null for a dead window and for a window that is not a control, so each core entry below
// returns early on such a window.
ControlState* ControlOf(Window* window) { return IsWindow(window) ? window->control : nullptr; }

void RefuseUnmappableInput(Window* control) {
  // Posted, so the stop box opens once the queue reaches it, outside the backend's input callback.
  if (ControlOf(control)) PostMessage(control, kRefuseInputMessage, 0, 0);
}

void ShowUnmappableInputBox(Window* control) {
  MessageBox(control->owner, kCannotEnterCharacter, kCaptionTextInput, MB_OK | MB_ICONSTOP);
  // The message box runs its own loop, during which the control may have been destroyed; hence the
  // check before focusing.
  if (IsWindow(control)) SetFocus(control);
}

// The native dialog goes first, then each control's state and record, then the dialog's state. The
// dialog's own record is not removed here.
void ReleaseDialog(Window* dialog) {
  backend::DestroyNativeDialog(dialog);
  auto& open = Open();
  open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
  for (Window* control : dialog->dialog->controls) {
    delete control->control;
    control->control = nullptr;
    RemoveWindowRecord(control);
  }
  delete dialog->dialog;
  dialog->dialog = nullptr;
}

void OnControlClicked(Window* control) {
  ControlState* c = ControlOf(control);
  // Ignored while the control or its dialog is disabled, for example while a nested DialogBox has
  // disabled that dialog.
  if (!c || !control->enabled || !control->owner->enabled) return;
  // Check boxes toggle and radio buttons always become checked. Other buttons change no state and
  // only notify.
  if (c->kind == ControlKind::CheckBox) c->checked = !c->checked;
  if (c->kind == ControlKind::RadioButton) {
    c->checked = true;
    UncheckGroupOf(control);
  }
  backend::SyncNativeControl(control);
  NotifyCommand(control, BN_CLICKED);
}

void OnControlValue(Window* control, int value) {
  ControlState* c = ControlOf(control);
  if (!c || !control->enabled || !control->owner->enabled) return;
  switch (c->kind) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      if (c->checked != (value != 0)) OnControlClicked(control);
      return;
    case ControlKind::ListBox:
    case ControlKind::ComboBox:
      // -1 is accepted and means no selection. Picking the current selection again posts nothing.
      if (value < -1 || value >= static_cast<int>(c->items.size()) || value == c->selection) return;
      c->selection = value;
      backend::SyncNativeControl(control);
      NotifyCommand(control, c->kind == ControlKind::ComboBox ? CBN_SELCHANGE : LBN_SELCHANGE);
      return;
    case ControlKind::Trackbar: {
      // Only a position that actually changes posts WM_HSCROLL (WM_VSCROLL for TBS_VERT), carrying
      // TB_THUMBTRACK and the new position.
      int position = std::clamp(value, c->rangeMin, std::max(c->rangeMin, c->rangeMax));
      if (position == c->position) return;
      c->position = position;
      backend::SyncNativeControl(control);
      uint32_t scroll = (c->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
      PostMessage(control->owner, scroll, MakeWParam(TB_THUMBTRACK, static_cast<unsigned>(position)),
                  ControlParam(control));
      return;
    }
    default:
      return;
  }
}

void OnControlText(Window* control, const std::string& textSjis) {
  ControlState* c = ControlOf(control);
  // Text equal to the current text is ignored, so no EN_CHANGE follows; read-only and non-edit
  // controls are ignored as well.
  if (!c || c->kind != ControlKind::Edit || (c->style & ES_READONLY) || c->textSjis == textSjis) return;
  c->textSjis = textSjis;
  if (c->textLimit && c->textSjis.size() > c->textLimit) c->textSjis.resize(c->textLimit);
  backend::SyncNativeControl(control);
  NotifyCommand(control, EN_CHANGE);
}

void OnDialogCancel(Window* dialog) {
  if (!IsDialog(dialog) || !dialog->enabled) return;
  Window* cancel = GetDlgItem(dialog, IDCANCEL);
  // Posted even when the dialog has no IDCANCEL control; lParam is then 0.
  PostMessage(dialog, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), cancel ? ControlParam(cancel) : 0);
}

void OnDialogEnter(Window* dialog) {
  if (!IsDialog(dialog) || !dialog->enabled) return;
  Window* button = nullptr;
  // If several controls are default buttons, the last one in template order wins. Without one,
  // IDOK is used, and a disabled button gets nothing.
  for (Window* control : dialog->dialog->controls)
    if (control->control->kind == ControlKind::DefaultButton) button = control;
  if (!button) button = GetDlgItem(dialog, IDOK);
  if (button && button->enabled) NotifyCommand(button, BN_CLICKED);
}

}  // namespace core

intptr_t DialogBox(WindowHandle owner, const DialogTemplate& dialogTemplate, WindowProc procedure,
                   LParam initParam) {
  OMBREL_ASSERT_WINDOW_THREAD();
  Window* ownerWindow = IsWindow(owner) ? owner : nullptr;
  // The owner is disabled before the procedure first runs, as it is for the
  // whole time the dialog is open.
  bool reenable = ownerWindow && ownerWindow->enabled;
  if (ownerWindow) ownerWindow->enabled = false;
  Window* dialog = MakeDialog(ownerWindow, dialogTemplate, procedure, true);
  SendMessage(dialog, WM_INITDIALOG, 0, initParam);
  // The procedure may end or destroy the dialog while handling WM_INITDIALOG; it is then never
  // shown.
  if (IsWindow(dialog) && !dialog->dialog->ended) backend::ShowNativeDialog(dialog, true);
  RunModalLoop(ownerWindow, [dialog] { return !IsWindow(dialog) || dialog->dialog->ended; });
  // Stays -1 when the dialog was destroyed rather than ended through EndDialog.
  intptr_t result = -1;
  if (IsWindow(dialog)) {
    result = dialog->dialog->result;
    DestroyWindow(dialog);
  }
  if (reenable && IsWindow(ownerWindow)) ownerWindow->enabled = true;
  return result;
}

WindowHandle CreateDialog(WindowHandle owner, const DialogTemplate& dialogTemplate, WindowProc procedure,
                          LParam initParam) {
  OMBREL_ASSERT_WINDOW_THREAD();
  Window* dialog = MakeDialog(owner, dialogTemplate, procedure, false);
  SendMessage(dialog, WM_INITDIALOG, 0, initParam);
  // The owner stays enabled. The returned handle may already be dead if WM_INITDIALOG destroyed
  // the dialog.
  if (IsWindow(dialog)) backend::ShowNativeDialog(dialog, true);
  return dialog;
}

bool EndDialog(WindowHandle dialog, intptr_t result) {
  if (!IsDialog(dialog)) return false;
  // A modeless dialog is destroyed at once. A modal one is only flagged and hidden; DialogBox's
  // loop sees the flag, reads the result and destroys the dialog.
  if (!dialog->dialog->modal) {
    DestroyWindow(dialog);
    return true;
  }
  dialog->dialog->ended = true;
  dialog->dialog->result = result;
  backend::ShowNativeDialog(dialog, false);
  return true;
}

// False once ReleaseDialog has cleared the dialog's state, even if the window record still exists.
bool IsDialog(WindowHandle window) { return IsWindow(window) && window->isDialog && window->dialog; }

std::vector<WindowHandle> OpenDialogs() { return Open(); }

WindowHandle GetDlgItem(WindowHandle dialog, int id) {
  if (!IsDialog(dialog)) return nullptr;
  // Returns the first control with that id; a later duplicate cannot be reached this way.
  for (Window* control : dialog->dialog->controls)
    if (control->control->id == id) return control;
  return nullptr;
}

int GetDlgCtrlID(WindowHandle control) {
  ControlState* c = core::ControlOf(control);
  return c ? c->id : 0;
}

LResult SendDlgItemMessage(WindowHandle dialog, int id, uint32_t message, WParam wParam, LParam lParam) {
  WindowHandle control = GetDlgItem(dialog, id);
  // Also returns 0 when no such control exists, which callers cannot tell from a real answer of 0.
  return control ? SendMessage(control, message, wParam, lParam) : 0;
}

std::string GetDlgItemText(WindowHandle dialog, int id) {
  // Reads the model directly, so the control procedure is never involved.
  ControlState* c = core::ControlOf(GetDlgItem(dialog, id));
  return c ? c->textSjis : std::string();
}

void SetDlgItemText(WindowHandle dialog, int id, std::string_view textSjis) {
  // Copied into a std::string because a string_view need not end with a NUL, and WM_SETTEXT reads
  // a C string.
  std::string text(textSjis);
  SendDlgItemMessage(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str()));
}

void SetFocus(WindowHandle control) {
  if (core::ControlOf(control)) backend::FocusNativeControl(control);
}

bool MoveDlgItem(WindowHandle control, const Rect& pixels) {
  ControlState* c = core::ControlOf(control);
  // Only controls of a live dialog can be moved; the backend then places the whole dialog again.
  if (!c || !IsDialog(control->owner)) return false;
  c->pixels = pixels;
  backend::PlaceNativeDialog(control->owner);
  return true;
}

int LogPixels() { return backend::NativeLogPixels(); }

bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, unsigned flags) {
  if (!IsDialog(window)) return false;
  DialogState* d = window->dialog;
  // Each flag works on its own, and a size below 1 pixel becomes 1. SWP_NOZORDER is not looked at.
  if (!(flags & SWP_NOMOVE)) {
    d->x = x;
    d->y = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    d->widthPixels = std::max(1, width);
    d->heightPixels = std::max(1, height);
  }
  backend::PlaceNativeDialog(window);
  return true;
}

}  // namespace platform
