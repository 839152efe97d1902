// What each backend (headless, GTK) supplies to the platform core: the clock,
// native events, native windows, message boxes and the exit work. The core
// owns the queue and the window records and calls these; backends feed input
// back through the core's On* functions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/window_record.h"

namespace platform::backend {

// Monotonic microseconds since the program started.
uint64_t NowMicros();
void SleepMicros(uint64_t micros);
// Called by every poll (peek, key state, clock read): a virtual clock moves a
// little, so busy loops end.
void NotePoll();

// Takes in pending native events without blocking.
void DrainNativeEvents();
// Blocks until a native event arrives, Wake is called, or the time passes.
void WaitForNativeEvents(uint64_t timeoutMicros);
// Thread-safe.
void Wake();

void CreateNativeWindow(Window* window);
void DestroyNativeWindow(Window* window);
void ShowNativeWindow(Window* window, int command);
void SetNativeTitle(Window* window);
void ResizeNativeClient(Window* window);
void CenterNativeWindow(Window* window);
void SetNativeStyle(Window* window);
void SetNativeTopmost(Window* window, bool topmost);
bool SetNativeFullscreen(Window* window, bool on);
void PresentNativeRect(Window* window, const Rect& rect);
bool IsNativeForeground(Window* window);
void SetNativeCursor(Window* window, CursorHandle cursor);
void GetNativePointer(Window* window, int* x, int* y);
void WarpNativePointer(Window* window, int x, int y);

int NativeScreenBitsPerPixel();
void NativeScreenSize(int* width, int* height);
LocalDateTime NativeLocalDateTime();

// A message box: opened, then polled by the core's modal loop until answered.
struct NativeMessageBox;
NativeMessageBox* OpenNativeMessageBox(Window* owner, const std::string& textUtf8, const std::string& captionUtf8,
                                       unsigned type);
// True (with the answer) once the box was answered; it is then gone.
bool PollNativeMessageBox(NativeMessageBox* box, int* answer);
// Time the modal loop may wait before polling the box again (microseconds).
uint64_t NativeMessageBoxWait(NativeMessageBox* box);

// The backend's exit work (screenshot, transcript), run once.
void BeforeExit(int status);

}  // namespace platform::backend

namespace platform::core {

// Input from the backend, in client coordinates of `window`.
void OnKey(Window* window, unsigned virtualKey, bool down, uint32_t character);
void OnMouseButton(Window* window, unsigned virtualKey, bool down, int x, int y);
void OnMouseMove(Window* window, int x, int y);
void OnWheel(Window* window, int delta, int x, int y);
void OnFocusChange(Window* window, bool focused);
void OnCloseRequest(Window* window);
void OnIconify(Window* window, bool iconic);
void OnDisplayChange(Window* window, int width, int height, int bitsPerPixel);

// The character a key gives on a US layout (ASCII; Ctrl+letter 1-26), for
// backends without a keymap of their own.
uint32_t CharacterForKey(unsigned virtualKey, bool shift, bool ctrl);

// The top-level window created first (the main window), or null.
Window* FirstWindow();
bool KeyHeld(unsigned virtualKey);
// The pointer as the core last saw it, for backends that keep none.
void LastPointer(int* x, int* y);
void SetLastPointer(int x, int y);

}  // namespace platform::core
