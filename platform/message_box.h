// Modal message boxes with the window system's button sets and answers. The
// loop is ours: the owner is disabled and its input dropped while the box is
// open, but timers, paints and posted messages still reach every window.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace platform {

constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
// The second button is the default: Enter takes it, and so does a headless
// run with no scripted answer.
constexpr unsigned MB_DEFBUTTON2 = 0x100;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Texts are Shift-JIS. Closing the box gives its negative answer (IDCANCEL or
// IDNO; IDOK for a box with only OK).
int MessageBox(WindowHandle owner, std::string_view textSjis, std::string_view captionSjis, unsigned type);

}  // namespace platform
