// Keyboard and pointer state: virtual-key codes, asynchronous key polling and
// the pointer position in client coordinates.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

// Virtual-key codes (the window system's values). Letters and digits are
// their upper-case ASCII codes.
constexpr unsigned VK_LBUTTON = 0x01;
constexpr unsigned VK_RBUTTON = 0x02;
constexpr unsigned VK_MBUTTON = 0x04;
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_SHIFT = 0x10;
constexpr unsigned VK_CONTROL = 0x11;
constexpr unsigned VK_MENU = 0x12;
constexpr unsigned VK_PAUSE = 0x13;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_SPACE = 0x20;
constexpr unsigned VK_PRIOR = 0x21;
constexpr unsigned VK_NEXT = 0x22;
constexpr unsigned VK_END = 0x23;
constexpr unsigned VK_HOME = 0x24;
constexpr unsigned VK_LEFT = 0x25;
constexpr unsigned VK_UP = 0x26;
constexpr unsigned VK_RIGHT = 0x27;
constexpr unsigned VK_DOWN = 0x28;
constexpr unsigned VK_INSERT = 0x2D;
constexpr unsigned VK_DELETE = 0x2E;
constexpr unsigned VK_F1 = 0x70;
constexpr unsigned VK_F10 = 0x79;
constexpr unsigned VK_F12 = 0x7B;

// 0x8000 while the key (or mouse button) is held and `window` is in front;
// otherwise 0. Native events are taken in first, so a loop that polls keys
// without pumping still sees a release.
int16_t GetAsyncKeyState(WindowHandle window, unsigned virtualKey);
// The same as of the input taken in so far (the last PeekMessage or poll),
// without reading native events: for loops that read many keys right after
// taking a message.
int16_t GetKeyState(WindowHandle window, unsigned virtualKey);

// Pointer position in the client coordinates of `window` (logical screen
// pixels, also in full screen).
void GetCursorPos(WindowHandle window, int* x, int* y);
// Moves the pointer; where the display forbids warping, a virtual pointer
// takes the position so that later reads see it.
void SetCursorPos(WindowHandle window, int x, int y);

// Mouse cursor shape: a picture with a hot spot, or the standard arrow.
struct CursorImage;
using CursorHandle = CursorImage*;
// Pixels top-down, 32-bit BGRA.
CursorHandle CreateCursorFromPixels(const uint32_t* bgra, int width, int height, int hotX, int hotY);
void DestroyCursor(CursorHandle cursor);
// Null restores the arrow.
void SetCursor(WindowHandle window, CursorHandle cursor);

}  // namespace platform
