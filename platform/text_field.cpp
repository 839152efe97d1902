// Text fields: edit controls whose parent is an ordinary window. The core
// keeps their text and focus; the backend shows them over the picture.
#include "platform/text_field.h"

#include <memory>

#include "platform/backend.h"
#include "platform/dialog.h"
#include "platform/dialog_model.h"
#include "platform/message_box.h"
#include "platform/queue_internal.h"
#include "platform/window.h"

namespace platform {
namespace {

// The single field holding the keyboard focus, across every parent: NoteTextFieldFocus sets it,
// and ReleaseTextField clears it before the field's control is freed.
Window*& Focused() {
  static Window* focused = nullptr;
  return focused;
}

// WM_SETTEXT reads `l` as a C string, with null meaning empty, and updates the native widget;
// WM_GETTEXT treats `w` as the buffer size including the terminator.
LResult TextFieldProc(WindowHandle window, uint32_t id, WParam w, LParam l) {
  ControlState* c = window->control;
  switch (id) {
    case WM_SETTEXT:
      c->textSjis = l ? reinterpret_cast<const char*>(l) : "";
      backend::SyncNativeControl(window);
      return 1;
    case WM_GETTEXT: {
      if (!l || w == 0) return 0;
      // With the text "abcdef" and w = 4, three bytes "abc" are copied plus '\0', and 3 is
      // returned.
      size_t n = std::min(c->textSjis.size(), static_cast<size_t>(w) - 1);
      c->textSjis.copy(reinterpret_cast<char*>(l), n);
      reinterpret_cast<char*>(l)[n] = '\0';
      return static_cast<LResult>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LResult>(c->textSjis.size());
    case core::kRefuseInputMessage: core::ShowUnmappableInputBox(window); return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    default: return 0;
  }
}

}  // namespace

namespace core {

// Clearing the focus first keeps FocusedTextField from returning a field whose control is gone.
void ReleaseTextField(Window* field) {
  if (Focused() == field) Focused() = nullptr;
  backend::DestroyNativeTextField(field);
  delete field->control;
  field->control = nullptr;
}

}  // namespace core

WindowHandle CreateTextField(WindowHandle parent, int id, const Rect& rect, std::string_view textSjis,
                             std::string_view faceSjis, int fontWidth, int fontHeight) {
  OMBREL_ASSERT_WINDOW_THREAD();
  // A parent that is not a live window gives null and creates nothing.
  if (!IsWindow(parent)) return nullptr;
  auto field = std::make_unique<Window>();
  field->procedure = TextFieldProc;
  field->owner = parent;
  field->visible = true;
  field->control = new ControlState;
  ControlState* c = field->control;
  c->kind = ControlKind::Edit;
  c->id = id;
  c->pixels = rect;
  c->textSjis = std::string(textSjis);
  Window* raw = core::AddWindowRecord(std::move(field));
  // The native widget is made only after the record is registered, so the backend gets a
  // registered window.
  backend::CreateNativeTextField(raw, std::string(faceSjis), fontWidth, fontHeight);
  return raw;
}

bool IsTextField(WindowHandle window) {
  // Edit boxes owned by a dialog are excluded by the owner check.
  return IsWindow(window) && window->control && window->owner && !window->owner->isDialog;
}

WindowHandle FocusedTextField(WindowHandle parent) {
  Window* f = Focused();
  return IsTextField(f) && f->owner == parent && f->visible ? f : nullptr;
}

namespace core {

void NoteTextFieldFocus(Window* field, bool focused) {
  if (focused) Focused() = field;
  else if (Focused() == field) Focused() = nullptr;
}

}  // namespace core

void MarkInputField(WindowHandle control) {
  // Windows that are not controls, and controls other than edits, are left unmarked.
  if (ControlState* c = core::ControlOf(control); c && c->kind == ControlKind::Edit) c->inputField = true;
}

WindowProc SetWindowProcedure(WindowHandle window, WindowProc procedure) {
  // A non-window gets null and keeps its procedure.
  if (!IsWindow(window)) return nullptr;
  WindowProc old = window->procedure;
  window->procedure = procedure;
  return old;
}

}  // namespace platform
