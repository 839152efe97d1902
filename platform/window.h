// Top-level windows: creation with an exact client size, showing, caption,
// full screen, enabling, and painting through the window's backing image.
//
// Threads: everything here, and every other call of the platform layer that
// touches windows, backing images, menus, dialogs or the toolkit, belongs to
// the window thread (debug builds check it). From other threads only
// PostMessage, SetTimer and KillTimer are safe; such threads meet the clock
// through platform/worker_clock.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/messages.h"
#include "platform/types.h"

namespace platform {

// Window style bits (the window system's values, where the engine asks for them).
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

struct WindowSpec {
  WindowProc procedure = nullptr;
  int clientWidth = 640;
  int clientHeight = 480;
  uint32_t style = 0;
  bool hasMenuBar = false;
  WindowHandle owner = nullptr;
};

// Creates the window hidden, its client area exactly the size asked for and
// centred on the primary display; not resizable and without a maximise box.
WindowHandle CreateWindow(const WindowSpec& spec);
// Sends WM_DESTROY, then releases the window.
void DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

void ShowWindow(WindowHandle window, int command);
bool IsWindowVisible(WindowHandle window);
bool IsIconic(WindowHandle window);
// Delivers a pending WM_PAINT at once.
void UpdateWindow(WindowHandle window);
// Caption in Shift-JIS.
void SetWindowText(WindowHandle window, std::string_view textSjis);
// Resizes the client area (keeping it centred) and the backing image.
void SetClientSize(WindowHandle window, int width, int height);
void CenterWindow(WindowHandle window);
// The window's outer rectangle on the screen, its frame included (right and
// bottom exclusive); for a window not yet shown, where it will appear.
Rect GetWindowRect(WindowHandle window);
void SetWindowStyle(WindowHandle window, uint32_t style);
uint32_t GetWindowStyle(WindowHandle window);
void SetTopmost(WindowHandle window, bool topmost);
// Scaled, letterboxed borderless display of the client picture; false when the
// display refused the switch.
bool SetFullscreen(WindowHandle window, bool on);
bool IsFullscreen(WindowHandle window);

void EnableWindow(WindowHandle window, bool enable);
bool IsWindowEnabled(WindowHandle window);
// True while the window is the one in front with the keyboard focus.
bool IsForegroundWindow(WindowHandle window);

// Invalidation and painting. A null rectangle means the whole client area.
void InvalidateRect(WindowHandle window, const Rect* rect, bool erase);
void ValidateRect(WindowHandle window, const Rect* rect);
bool GetUpdateRect(WindowHandle window, Rect* out);

struct PaintInfo {
  Rect paintRect;
  bool erase = false;
};
// Validates the update region (erasing it black when asked) and returns it.
PaintInfo BeginPaint(WindowHandle window);
// Shows what was drawn during painting.
void EndPaint(WindowHandle window, const PaintInfo& info);

// The window's backing image: what the window shows, in the plug-in layout.
// Drawing into it is shown once PresentWindowRect is called for the area.
ImageView GetWindowImage(WindowHandle window);
void PresentWindowRect(WindowHandle window, const Rect& rect);
// Copies a rectangle of a 24-bit image onto the window and presents it.
void BlitToWindow(WindowHandle window, int dstX, int dstY, int width, int height, const ImageView& source, int srcX,
                  int srcY);

// A device context of a window, released on every way out of the scope that
// drew on the window (ReleaseDC presents what was drawn).
class WindowDc {
 public:
  explicit WindowDc(WindowHandle window);
  ~WindowDc();
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  WindowHandle Window() const { return window_; }
  ImageView Image() const { return image_; }
  // Records a drawn area; it is presented when the context is released.
  void MarkDrawn(const Rect& rect);

 private:
  WindowHandle window_;
  ImageView image_;
  Rect drawn_;
};

}  // namespace platform
