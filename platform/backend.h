// What each backend (headless, GTK) supplies to the platform core: the clock,
// native events, native windows, message boxes and the exit work. The core
// owns the queue and the window records and calls these; backends feed input
// back through the core's On* functions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/window_record.h"
#include "platform/worker_clock.h"

namespace platform::backend {

// Monotonic microseconds since the program started.
uint64_t NowMicros();
void SleepMicros(uint64_t micros);
// Called by every poll (peek, key state, clock read): a virtual clock moves a
// little, so busy loops end.
void NotePoll();

// Worker threads on the clock (see worker_clock.h). A slot starts Busy; null
// is a valid slot for backends on the real clock.
WorkerClock::Slot* RegisterWorker();
void UnregisterWorker(WorkerClock::Slot* slot);
void SetWorkerBusy(WorkerClock::Slot* slot, bool busy);
void WorkerSleep(WorkerClock::Slot* slot, uint64_t micros);

// Takes in pending native events without blocking.
void DrainNativeEvents();
// Blocks until a native event arrives, Wake is called, or the time passes.
void WaitForNativeEvents(uint64_t timeoutMicros);
// Thread-safe.
void Wake();
// Whether an idle engine may sleep through the periodic work it has nothing
// for (a resting timer, a worker waiting for a signal): on the real clock
// yes; on the virtual clock never, see SetTimerRest.
bool IdleMayRest();

void CreateNativeWindow(Window* window);
void DestroyNativeWindow(Window* window);
void ShowNativeWindow(Window* window, int command);
void SetNativeTitle(Window* window);
void ResizeNativeClient(Window* window);
void CenterNativeWindow(Window* window);
Rect NativeWindowRect(Window* window);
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
int NativeLogPixels();  // pixels per logical inch
LocalDateTime NativeLocalDateTime();

// The attached menu bar (window->menu, window->menuBarShown) changed; a
// backend showing it rebuilds it. Opening selects its first item.
void RefreshNativeMenu(Window* window);
void OpenNativeMenuBar(Window* window);

// Dialogs (dialog_model.h): widgets for the dialog and every control, made
// hidden; shown once WM_INITDIALOG ran. Syncing shows the model's state
// without reporting it back as a user change.
void CreateNativeDialog(Window* dialog);
void DestroyNativeDialog(Window* dialog);
void ShowNativeDialog(Window* dialog, bool show);
void PlaceNativeDialog(Window* dialog);  // its size, place and the controls' places
void SyncNativeControl(Window* control);
void FocusNativeControl(Window* control);

// Text fields (text_field.h): an entry over the parent's picture.
void CreateNativeTextField(Window* field, const std::string& faceSjis, int fontWidth, int fontHeight);
void DestroyNativeTextField(Window* field);

// A message box: opened, then tested by the modal loop after every message.
// The answer ends the backend's wait by itself (an event or a wake-up).
struct NativeMessageBox;
NativeMessageBox* OpenNativeMessageBox(Window* owner, const std::string& textUtf8, const std::string& captionUtf8,
                                       unsigned type);
// True (with the answer) once the box was answered; it is then gone.
bool PollNativeMessageBox(NativeMessageBox* box, int* answer);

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
