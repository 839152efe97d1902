// The message queue the engine's window procedures and pumps run on: posted
// messages, input, paint and timer messages in the window system's order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform {

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowProc = LResult (*)(WindowHandle, uint32_t message, WParam, LParam);

struct Message {
  WindowHandle window = nullptr;
  uint32_t id = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  uint32_t time = 0;
  // Character code a key press produces (Shift-JIS or ASCII, 0 = none); read
  // by TranslateMessage, not part of what a window procedure receives.
  uint32_t character = 0;
  // Alt, Ctrl and Shift (ACCEL_* bits) as they were when a key message was
  // queued, which is what the accelerators look at.
  unsigned modifiers = 0;
};

// Message identifiers, with the window system's values.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t MM_MCINOTIFY = 0x03B9;
constexpr uint32_t WM_USER = 0x0400;

constexpr uint32_t WM_KEYFIRST = WM_KEYDOWN;
constexpr uint32_t WM_KEYLAST = 0x0109;
constexpr uint32_t WM_MOUSEFIRST = WM_MOUSEMOVE;
constexpr uint32_t WM_MOUSELAST = 0x020E;

constexpr unsigned PM_NOREMOVE = 0;
constexpr unsigned PM_REMOVE = 1;

// WM_SIZE kinds.
constexpr WParam SIZE_RESTORED = 0;
constexpr WParam SIZE_MINIMIZED = 1;

inline uint16_t LoWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline uint16_t HiWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
inline WParam MakeWParam(unsigned low, unsigned high) { return (low & 0xFFFF) | ((high & 0xFFFF) << 16); }
inline LParam MakeLParam(int low, int high) {
  return static_cast<LParam>(static_cast<uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}

// Looks at the queue of the calling (window) thread. `window` null means any
// window; a filter of 0..0 means every message. Posted messages come first,
// then input, then WM_PAINT while an update region exists, then WM_TIMER.
// Drains the native event source without blocking first.
bool PeekMessage(Message* out, WindowHandle window, uint32_t filterMin, uint32_t filterMax, unsigned flags);
// Blocks until a message arrives; false when it is WM_QUIT.
bool GetMessage(Message* out, WindowHandle window, uint32_t filterMin, uint32_t filterMax);
// Blocks until a message is available (or a timer falls due).
void WaitMessage();
// The same for at most `milliseconds`: the sleep of a wait that also polls
// its own conditions (a headless run moves its virtual clock instead).
void WaitMessageTimeout(uint32_t milliseconds);
// After an end signal (platform/process.h): destroys the main window, whose
// destruction ends the process, or ends it when there is none. Window thread.
void EndOnSignal();
// Thread-safe; wakes a blocked wait.
bool PostMessage(WindowHandle window, uint32_t id, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);
// Calls the window procedure at once.
LResult SendMessage(WindowHandle window, uint32_t id, WParam wParam, LParam lParam);
LResult DispatchMessage(const Message& message);
// Posts WM_CHAR (or WM_SYSCHAR) for a key press that produces a character.
bool TranslateMessage(const Message& message);
LResult DefWindowProc(WindowHandle window, uint32_t id, WParam wParam, LParam lParam);

// Accelerator tables: a key with modifiers becomes a WM_COMMAND.
constexpr unsigned ACCEL_ALT = 1;
constexpr unsigned ACCEL_CONTROL = 2;
constexpr unsigned ACCEL_SHIFT = 4;
struct Accelerator {
  unsigned virtualKey;
  unsigned modifiers;
  unsigned command;
};
using AcceleratorTable = std::vector<Accelerator>;
// Sends WM_COMMAND (command, high word 1) to `window` and returns true when the
// message is a key press listed in the table.
bool TranslateAccelerator(WindowHandle window, const AcceleratorTable& table, const Message& message);

// Timers: WM_TIMER with wParam = id to `window` every period; at most one is
// pending per timer and missed ticks are not queued up.
void SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMs);
void KillTimer(WindowHandle window, uintptr_t id);
// Lets the window's timer `id` rest while `mayRest` (called on the window
// thread, before each wait blocks) gives true: the wait then sleeps past its
// due time, and the first wait after it gives false delivers the late tick at
// once. The rule outlives KillTimer and SetTimer; null removes it. On the
// headless backend timers never rest: their ticks' polls move the virtual
// clock, and a run must stay the same.
void SetTimerRest(WindowHandle window, uintptr_t id, bool (*mayRest)());

}  // namespace platform
