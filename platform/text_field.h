// A text field over a window's picture: a child edit control typed into in
// place (with the desktop's input method). While it has the focus, keys go to
// it: key messages are posted to the field's procedure, never to the window.
#pragma once

#include <string_view>

#include "platform/messages.h"
#include "platform/types.h"

namespace platform {

// At `rect` in client pixels of `parent`, shown, without a border, scrolling
// sideways; `id` is its control identifier (WM_COMMAND EN_CHANGE carries it).
// The font is the face (Shift-JIS) at that cell width and height in pixels.
WindowHandle CreateTextField(WindowHandle parent, int id, const Rect& rect, std::string_view textSjis,
                             std::string_view faceSjis, int fontWidth, int fontHeight);
// True for a text field made by CreateTextField.
bool IsTextField(WindowHandle window);
// The field that has the keyboard focus on `parent`, or null.
WindowHandle FocusedTextField(WindowHandle parent);

// Marks an edit control (a text field or a dialog's edit box) as the
// engine's open input field, the one scripted input fills and enters.
void MarkInputField(WindowHandle control);

// Replaces a window's procedure and returns the old one, which the new one
// calls for what it does not handle (a subclass).
WindowProc SetWindowProcedure(WindowHandle window, WindowProc procedure);

}  // namespace platform
