// Window records and what the core does with them: creation, invalidation and
// painting through the backing image, input from the backends turned into
// messages, key and pointer state, cursors and the default window procedure.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "platform/dialog_model.h"
#include "platform/encoding.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/queue_internal.h"
#include "platform/text_field.h"
#include "platform/window.h"

namespace platform {

namespace {

// Bits of the wParam that mouse messages carry. MouseKeyFlags builds them from the held-key table.
constexpr WParam MK_LBUTTON = 0x1;
constexpr WParam MK_RBUTTON = 0x2;
constexpr WParam MK_SHIFT = 0x4;
constexpr WParam MK_CONTROL = 0x8;

// The one process-wide store. It holds every window record, whether each of the 256 virtual keys
// is held, the Alt bookkeeping that DefWindowProc reads, and the last pointer position a backend
// reported.
struct WindowRegistry {
  std::vector<std::unique_ptr<Window>> windows;
  std::array<bool, 256> keys{};
  bool altAlone = false;  // Alt went down and no other key since
  // Set on each Alt release to whether Alt was pressed alone. DefWindowProc reads it on
  // WM_SYSKEYUP to decide whether Alt opens the menu bar.
  bool loneAltReleased = false;
  int pointerX = 0;
  int pointerY = 0;
};

// A function-local static, so it is built on first use, even when the first use is another
// static's constructor.
WindowRegistry& Registry() {
  static WindowRegistry registry;
  return registry;
}

// A process that ends with a dialog or a text field open gives back what
// their records hold. Made after the registry, so it goes first.
struct ReleaseRecordsAtExit {
  ReleaseRecordsAtExit() { Registry(); }
  ~ReleaseRecordsAtExit() {
    // Only the dialog and control states are deleted here. The Window records themselves are freed
    // later with the registry's vector.
    for (auto& w : Registry().windows) {
      delete w->control;
      w->control = nullptr;
      delete w->dialog;
      w->dialog = nullptr;
    }
  }
} releaseRecordsAtExit;

// The client area at the origin, used to clip in client coordinates; for example, a 640x480 window
// gives {0, 0, 640, 480}.
Rect ClientRect(const Window* w) { return Rect{0, 0, w->clientWidth, w->clientHeight}; }

// Rebuilt from the key table for each mouse message; for example, the left button with Ctrl held
// gives 0x1 | 0x8 = 0x9.
WParam MouseKeyFlags() {
  auto& r = Registry();
  WParam flags = 0;
  if (r.keys[VK_LBUTTON]) flags |= MK_LBUTTON;
  if (r.keys[VK_RBUTTON]) flags |= MK_RBUTTON;
  if (r.keys[VK_SHIFT]) flags |= MK_SHIFT;
  if (r.keys[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

// Reallocates and zeroes the whole picture, so anything drawn before a resize is lost. The size is
// one row's stride from ImageView::StrideFor times the height.
void ResizeBacking(Window* w) {
  w->backing.assign(ImageView::StrideFor(w->clientWidth) * static_cast<size_t>(w->clientHeight), 0);
}

}  // namespace

// When the overlap is empty, the result collapses to the default Rect. For example, {0,0,10,10}
// and {20,0,30,10} give left 20 and right 10, which is empty, so Rect{} comes back.
Rect Rect::Intersect(const Rect& o) const {
  Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  if (r.IsEmpty()) return Rect{};
  return r;
}

// An empty side never widens the result. Otherwise the result is the bounding box, which can cover
// area in neither rectangle; for example, {0,0,10,10} and {20,20,30,30} give {0,0,30,30}.
Rect Rect::Union(const Rect& o) const {
  if (IsEmpty()) return o;
  if (o.IsEmpty()) return *this;
  return Rect{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

namespace core {

// The static is set once, so the thread that first calls this becomes the window thread that every
// later call is compared against.
bool OnWindowThread() {
  static const std::thread::id windowThread = std::this_thread::get_id();
  return std::this_thread::get_id() == windowThread;
}

// Returns, in creation order, the first record that is not owned, not a dialog and not a control;
// it returns null when there is none.
Window* FirstWindow() {
  auto& r = Registry();
  for (auto& w : r.windows)
    if (!w->owner && !w->isDialog && !w->control) return w.get();
  return nullptr;
}

// The registry takes ownership. The returned raw pointer stays valid until RemoveWindowRecord
// erases the record.
Window* AddWindowRecord(std::unique_ptr<Window> window) {
  Window* raw = window.get();
  Registry().windows.push_back(std::move(window));
  return raw;
}

// Queued messages for the window are dropped first, so none can reach the record once erasing its
// unique_ptr has deleted the Window.
void RemoveWindowRecord(Window* window) {
  ForgetWindowMessages(window);
  auto& list = Registry().windows;
  list.erase(std::remove_if(list.begin(), list.end(), [window](const auto& w) { return w.get() == window; }),
             list.end());
}

// Codes of 256 and above read as not held instead of indexing past the table.
bool KeyHeld(unsigned virtualKey) { return virtualKey < 256 && Registry().keys[virtualKey]; }

// A null filter searches every window. Records that are being destroyed are skipped even when
// their update area is not empty.
Window* WindowNeedingPaint(WindowHandle filter) {
  for (auto& w : Registry().windows) {
    if (filter && w.get() != filter) continue;
    if (!w->update.IsEmpty() && !w->destroying) return w.get();
  }
  return nullptr;
}

// The key table and the Alt state are updated before the window checks below, so keys stay tracked
// even when there is no target or the target is disabled.
void OnKey(Window* window, unsigned vk, bool down, uint32_t character) {
  auto& r = Registry();
  if (vk >= 256) return;
  bool wasDown = r.keys[vk];
  r.keys[vk] = down;
  if (vk == VK_MENU) {
    // Only the first Alt down, not an auto-repeat, starts a lone-Alt press. Any other key going
    // down clears it.
    if (down && !wasDown) r.altAlone = true;
    if (!down) r.loneAltReleased = r.altAlone;
  } else if (down) {
    r.altAlone = false;
  }
  if (!window || !window->enabled || window->destroying) return;
  // A focused text field takes the keys; the window gets none of them.
  if (Window* field = FocusedTextField(window)) window = field;
  bool alt = r.keys[VK_MENU];
  // With Alt held, or for F10 or Alt itself, the WM_SYS* forms are sent, which are the ones
  // DefWindowProc handles for the menu bar.
  bool system = alt || vk == VK_F10 || vk == VK_MENU;
  uint32_t id = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // The bits follow the Win32 keystroke layout: repeat count 1, bit 29 for Alt held, bit 30 for
  // the previous state and bit 31 for a release. For example, releasing A without Alt gives
  // 0xC0000001.
  uint32_t bits = 1;  // repeat count
  if (alt) bits |= 1u << 29;
  if (wasDown) bits |= 1u << 30;
  if (!down) bits |= (1u << 30) | (1u << 31);
  // The pattern goes through int32_t so that bit 31 sign-extends into the wider LParam. The
  // character is carried only on a key down.
  Message m{window, id, vk, static_cast<LParam>(static_cast<int32_t>(bits)), NowMs(), down ? character : 0};
  if (alt) m.modifiers |= ACCEL_ALT;
  if (r.keys[VK_CONTROL]) m.modifiers |= ACCEL_CONTROL;
  if (r.keys[VK_SHIFT]) m.modifiers |= ACCEL_SHIFT;
  EnqueueInput(m);
}

void OnMouseButton(Window* window, unsigned vk, bool down, int x, int y) {
  auto& r = Registry();
  if (vk >= 256) return;
  // Mouse buttons share the key table with keyboard keys, so KeyHeld(VK_LBUTTON) and MouseKeyFlags
  // both see them.
  r.keys[vk] = down;
  r.pointerX = x;
  r.pointerY = y;
  if (!window || !window->enabled || window->destroying) return;
  // Any button other than the right one is reported as the left.
  uint32_t id = vk == VK_RBUTTON ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP) : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
  EnqueueInput(Message{window, id, MouseKeyFlags(), MakeLParam(x, y), NowMs()});
}

void OnMouseMove(Window* window, int x, int y) {
  auto& r = Registry();
  r.pointerX = x;
  r.pointerY = y;
  if (!window || !window->enabled || window->destroying) return;
  EnqueueInput(Message{window, WM_MOUSEMOVE, MouseKeyFlags(), MakeLParam(x, y), NowMs()});
}

void OnWheel(Window* window, int delta, int x, int y) {
  if (!window || !window->enabled || window->destroying) return;
  // The low word holds the button and modifier flags, and the high word holds the delta's 16-bit
  // two's-complement pattern; for example, -120 becomes 0xFF88. The stored pointer position is not
  // updated here.
  EnqueueInput(Message{window, WM_MOUSEWHEEL, MakeWParam(static_cast<unsigned>(MouseKeyFlags()),
                                                          static_cast<unsigned>(static_cast<uint16_t>(delta))),
                       MakeLParam(x, y), NowMs()});
}

void OnFocusChange(Window* window, bool focused) {
  // Keys released while another window had the focus must not stay held.
  if (!focused) Registry().keys.fill(false);
  (void)window;
}

// Only WM_CLOSE is posted. The window procedure decides what happens, and DefWindowProc's handling
// destroys the window.
void OnCloseRequest(Window* window) {
  if (!window || !window->enabled || window->destroying) return;
  PostMessage(window, WM_CLOSE, 0, 0);
}

void OnIconify(Window* window, bool iconic) {
  if (!window) return;
  // WM_SIZE is posted only on a change from iconic to not iconic, and it carries the unchanged
  // client size.
  bool restored = window->iconic && !iconic;
  window->iconic = iconic;
  if (restored)
    PostMessage(window, WM_SIZE, SIZE_RESTORED, MakeLParam(window->clientWidth, window->clientHeight));
}

// The bit depth goes in wParam and the new display size in lParam.
void OnDisplayChange(Window* window, int width, int height, int bitsPerPixel) {
  if (!window) return;
  PostMessage(window, WM_DISPLAYCHANGE, static_cast<WParam>(bitsPerPixel), MakeLParam(width, height));
}

}  // namespace core

// Sizes are clamped to at least 1, so the backing image is never empty. The record is registered
// and the native window made before WM_CREATE is sent, so the procedure already sees a live
// handle.
WindowHandle CreateWindow(const WindowSpec& spec) {
  OMBREL_ASSERT_WINDOW_THREAD();
  auto w = std::make_unique<Window>();
  w->procedure = spec.procedure;
  w->clientWidth = std::max(1, spec.clientWidth);
  w->clientHeight = std::max(1, spec.clientHeight);
  w->style = spec.style;
  w->hasMenuBar = spec.hasMenuBar;
  w->owner = spec.owner;
  ResizeBacking(w.get());
  Window* raw = w.get();
  Registry().windows.push_back(std::move(w));
  backend::CreateNativeWindow(raw);
  SendMessage(raw, WM_CREATE, 0, 0);
  return raw;
}

// A linear scan of the registry. Every public call here uses it to check that a handle still names
// a live record.
bool IsWindow(WindowHandle window) {
  if (!window) return false;
  for (auto& w : Registry().windows)
    if (w.get() == window) return true;
  return false;
}

// destroying is set before WM_DESTROY, so a nested DestroyWindow from the procedure returns at
// once, and input, painting and foreground checks skip the window.
void DestroyWindow(WindowHandle window) {
  OMBREL_ASSERT_WINDOW_THREAD();
  if (!IsWindow(window) || window->destroying) return;
  window->destroying = true;
  SendMessage(window, WM_DESTROY, 0, 0);
  // A control whose owner is a dialog takes none of the three branches, so only its record is
  // removed below.
  if (window->isDialog) {
    core::ReleaseDialog(window);
  } else if (window->control && window->owner && !window->owner->isDialog) {
    core::ReleaseTextField(window);
  } else if (!window->control) {
    backend::DestroyNativeWindow(window);
  }
  // The record goes last, and any later IsWindow on this handle is false.
  core::RemoveWindowRecord(window);
}

void ShowWindow(WindowHandle window, int command) {
  OMBREL_ASSERT_WINDOW_THREAD();
  if (!IsWindow(window)) return;
  // For a control, only its hidden flag and its native copy change, and the owning dialog is
  // placed again. The visible and iconic flags are left untouched.
  if (window->control) {
    window->control->hidden = command == SW_HIDE;
    backend::SyncNativeControl(window);
    if (IsWindow(window->owner) && window->owner->dialog) backend::PlaceNativeDialog(window->owner);
    return;
  }
  if (command == SW_HIDE) {
    window->visible = false;
  } else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
    window->visible = true;
    window->iconic = true;
  } else {
    // Any other command shows the window. A restore from iconic posts WM_SIZE, and the whole
    // client area is invalidated with erase.
    bool wasIconic = window->iconic;
    window->visible = true;
    window->iconic = false;
    if (wasIconic) PostMessage(window, WM_SIZE, SIZE_RESTORED, MakeLParam(window->clientWidth, window->clientHeight));
    InvalidateRect(window, nullptr, true);
  }
  backend::ShowNativeWindow(window, command);
}

bool IsWindowVisible(WindowHandle window) { return IsWindow(window) && window->visible; }
bool IsIconic(WindowHandle window) { return IsWindow(window) && window->iconic; }

// WM_PAINT is sent synchronously, and only when there is something to paint.
void UpdateWindow(WindowHandle window) {
  if (IsWindow(window) && !window->update.IsEmpty()) SendMessage(window, WM_PAINT, 0, 0);
}

void SetWindowText(WindowHandle window, std::string_view textSjis) {
  OMBREL_ASSERT_WINDOW_THREAD();
  if (!IsWindow(window)) return;
  // The CP932 title is converted once and kept in UTF-8 for the backend.
  window->titleUtf8 = Cp932ToUtf8(textSjis);
  backend::SetNativeTitle(window);
}

void SetClientSize(WindowHandle window, int width, int height) {
  OMBREL_ASSERT_WINDOW_THREAD();
  if (!IsWindow(window)) return;
  window->clientWidth = std::max(1, width);
  window->clientHeight = std::max(1, height);
  ResizeBacking(window);
  // The old update area is dropped because it may lie outside the new size. The full invalidate
  // below then covers the new client area.
  window->update = Rect{};
  backend::ResizeNativeClient(window);
  backend::CenterNativeWindow(window);
  InvalidateRect(window, nullptr, true);
}

void CenterWindow(WindowHandle window) {
  if (IsWindow(window)) backend::CenterNativeWindow(window);
}

Rect GetWindowRect(WindowHandle window) { return IsWindow(window) ? backend::NativeWindowRect(window) : Rect{}; }

void SetWindowStyle(WindowHandle window, uint32_t style) {
  if (!IsWindow(window)) return;
  window->style = style;
  backend::SetNativeStyle(window);
}

uint32_t GetWindowStyle(WindowHandle window) { return IsWindow(window) ? window->style : 0; }

void SetTopmost(WindowHandle window, bool topmost) {
  if (!IsWindow(window)) return;
  window->topmost = topmost;
  backend::SetNativeTopmost(window, topmost);
}

// The flag changes only when the backend reports success. The client area is then repainted
// without erase.
bool SetFullscreen(WindowHandle window, bool on) {
  OMBREL_ASSERT_WINDOW_THREAD();
  if (!IsWindow(window)) return false;
  if (!backend::SetNativeFullscreen(window, on)) return false;
  window->fullscreen = on;
  InvalidateRect(window, nullptr, false);
  return true;
}

bool IsFullscreen(WindowHandle window) { return IsWindow(window) && window->fullscreen; }

void EnableWindow(WindowHandle window, bool enable) {
  // Returns early when nothing changes, so the backend is not called. Only a control has a native
  // state to sync.
  if (!IsWindow(window) || window->enabled == enable) return;
  window->enabled = enable;
  if (window->control) backend::SyncNativeControl(window);
}

bool IsWindowEnabled(WindowHandle window) { return IsWindow(window) && window->enabled; }

bool IsForegroundWindow(WindowHandle window) {
  return IsWindow(window) && window->visible && !window->destroying && backend::IsNativeForeground(window);
}

void InvalidateRect(WindowHandle window, const Rect* rect, bool erase) {
  OMBREL_ASSERT_WINDOW_THREAD();
  if (!IsWindow(window)) return;
  // A null rect means the whole client area; otherwise the rect is clipped to it. The areas merge
  // into one bounding rectangle, so {0,0,10,10} followed by {50,50,60,60} leaves {0,0,60,60}.
  Rect area = rect ? rect->Intersect(ClientRect(window)) : ClientRect(window);
  if (area.IsEmpty()) return;
  window->update = window->update.Union(area);
  // Once any call asks for erase, it stays set until the area is validated or painted.
  window->updateErase = window->updateErase || erase;
  backend::Wake();
}

void ValidateRect(WindowHandle window, const Rect* rect) {
  if (!IsWindow(window)) return;
  // The update region is one rectangle: validating a part that covers it
  // clears it, any other part leaves it as it is.
  if (!rect || (rect->left <= window->update.left && rect->top <= window->update.top &&
                rect->right >= window->update.right && rect->bottom >= window->update.bottom)) {
    window->update = Rect{};
    window->updateErase = false;
  }
}

bool GetUpdateRect(WindowHandle window, Rect* out) {
  if (!IsWindow(window)) return false;
  *out = window->update;
  // out always receives the area, even an empty one. The result tells whether anything waits to be
  // painted.
  return !window->update.IsEmpty();
}

PaintInfo BeginPaint(WindowHandle window) {
  OMBREL_ASSERT_WINDOW_THREAD();
  PaintInfo info;
  if (!IsWindow(window)) return info;
  info.paintRect = window->update;
  info.erase = window->updateErase;
  // Erasing writes zero bytes, three per pixel, row by row through PixelAt. Only the pending area
  // is touched.
  if (info.erase && !info.paintRect.IsEmpty()) {
    // The class brush is black.
    ImageView image = window->Image();
    for (int y = info.paintRect.top; y < info.paintRect.bottom; ++y)
      std::memset(image.PixelAt(info.paintRect.left, y), 0, static_cast<size_t>(info.paintRect.Width()) * 3);
  }
  // The area is taken here, so the window is not reported as needing paint again. painting stays
  // set until EndPaint.
  window->update = Rect{};
  window->updateErase = false;
  window->painting = true;
  return info;
}

void EndPaint(WindowHandle window, const PaintInfo& info) {
  OMBREL_ASSERT_WINDOW_THREAD();
  if (!IsWindow(window)) return;
  // What was copied in during painting is shown here, once, with the rest of
  // the painted area.
  Rect shown = info.paintRect.Union(window->paintDrawn).Intersect(ClientRect(window));
  // Clearing paintDrawn and painting returns BlitToWindow to presenting each copy at once.
  window->painting = false;
  window->paintDrawn = Rect{};
  if (!shown.IsEmpty()) backend::PresentNativeRect(window, shown);
}

ImageView GetWindowImage(WindowHandle window) { return IsWindow(window) ? window->Image() : ImageView{}; }

void PresentWindowRect(WindowHandle window, const Rect& rect) {
  OMBREL_ASSERT_WINDOW_THREAD();
  if (!IsWindow(window)) return;
  Rect area = rect.Intersect(ClientRect(window));
  if (!area.IsEmpty()) backend::PresentNativeRect(window, area);
}

void BlitToWindow(WindowHandle window, int dstX, int dstY, int width, int height, const ImageView& source, int srcX,
                  int srcY) {
  OMBREL_ASSERT_WINDOW_THREAD();
  if (!IsWindow(window) || !source.bits) return;
  // Clip against the source, then the window.
  if (srcX < 0) { dstX -= srcX; width += srcX; srcX = 0; }
  if (srcY < 0) { dstY -= srcY; height += srcY; srcY = 0; }
  width = std::min(width, source.width - srcX);
  height = std::min(height, source.height - srcY);
  // A negative destination shifts the source the same way. The extent is then cut to what remains
  // in the client area.
  if (dstX < 0) { srcX -= dstX; width += dstX; dstX = 0; }
  if (dstY < 0) { srcY -= dstY; height += dstY; dstY = 0; }
  width = std::min(width, window->clientWidth - dstX);
  height = std::min(height, window->clientHeight - dstY);
  // Nothing is copied or shown once clipping leaves no area.
  if (width <= 0 || height <= 0) return;
  ImageView target = window->Image();
  for (int y = 0; y < height; ++y)
    std::memcpy(target.PixelAt(dstX, dstY + y), source.PixelAt(srcX, srcY + y), static_cast<size_t>(width) * 3);
  Rect drawn{dstX, dstY, dstX + width, dstY + height};
  // Inside BeginPaint and EndPaint, areas are gathered and shown once by EndPaint; outside it,
  // each copy is shown at once.
  if (window->painting) {
    window->paintDrawn = window->paintDrawn.Union(drawn);  // EndPaint shows it
  } else {
    backend::PresentNativeRect(window, drawn);
  }
}

// The image view is taken at construction. The caller draws into it and reports areas with
// MarkDrawn, and the destructor shows their union in a single present.
WindowDc::WindowDc(WindowHandle window) : window_(window), image_(GetWindowImage(window)) {}

WindowDc::~WindowDc() {
  if (!drawn_.IsEmpty()) PresentWindowRect(window_, drawn_);
}

void WindowDc::MarkDrawn(const Rect& rect) { drawn_ = drawn_.Union(rect); }

LResult DefWindowProc(WindowHandle window, uint32_t id, WParam wParam, LParam) {
  switch (id) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    // Validating the whole update area keeps an unhandled WM_PAINT from being reported again by
    // WindowNeedingPaint. Every other message returns 0.
    case WM_PAINT:
      ValidateRect(window, nullptr);
      return 0;
    case WM_SYSKEYUP:
      // F10 and an Alt pressed and let go on its own open the menu bar.
      if (wParam == VK_F10 || (wParam == VK_MENU && Registry().loneAltReleased)) OpenMenuBar(window);
      return 0;
    default:
      return 0;
  }
}

int16_t GetAsyncKeyState(WindowHandle window, unsigned virtualKey) {
  OMBREL_ASSERT_WINDOW_THREAD();
  // Native events are drained first so the key table is current. A window that is not in front
  // reads every key as up, and only bit 15 (0x8000) is ever set.
  backend::NotePoll();
  backend::DrainNativeEvents();
  if (!IsForegroundWindow(window)) return 0;
  return core::KeyHeld(virtualKey) ? static_cast<int16_t>(0x8000) : 0;
}

int16_t GetKeyState(WindowHandle window, unsigned virtualKey) {
  OMBREL_ASSERT_WINDOW_THREAD();
  // Unlike GetAsyncKeyState, this drains no events and reads the table as it was last updated.
  if (!IsForegroundWindow(window)) return 0;
  return core::KeyHeld(virtualKey) ? static_cast<int16_t>(0x8000) : 0;
}

void GetCursorPos(WindowHandle window, int* x, int* y) {
  // Pending native events are drained before the backend is asked for the pointer.
  backend::DrainNativeEvents();
  backend::GetNativePointer(window, x, y);
}

void SetCursorPos(WindowHandle window, int x, int y) { backend::WarpNativePointer(window, x, y); }

CursorHandle CreateCursorFromPixels(const uint32_t* bgra, int width, int height, int hotX, int hotY) {
  // A null pixel pointer, or a width or height outside 1..256, gives null. Otherwise width*height
  // pixels are copied and the hot spot is clamped inside the picture, so hotX 40 on a 32-wide
  // cursor becomes 31.
  if (!bgra || width <= 0 || height <= 0 || width > 256 || height > 256) return nullptr;
  auto* cursor = new CursorImage;  // owned by the caller until DestroyCursor
  cursor->pixels.assign(bgra, bgra + static_cast<size_t>(width) * height);
  cursor->width = width;
  cursor->height = height;
  cursor->hotX = std::clamp(hotX, 0, width - 1);
  cursor->hotY = std::clamp(hotY, 0, height - 1);
  return cursor;
}

void DestroyCursor(CursorHandle cursor) {
  // Every window still using this cursor is set to a null cursor before the delete, so no record
  // keeps the freed pointer.
  for (auto& w : Registry().windows)
    if (w->cursor == cursor) SetCursor(w.get(), nullptr);
  delete cursor;
}

void SetCursor(WindowHandle window, CursorHandle cursor) {
  OMBREL_ASSERT_WINDOW_THREAD();
  // Setting the cursor a window already has does not reach the backend.
  if (!IsWindow(window) || window->cursor == cursor) return;
  window->cursor = cursor;
  backend::SetNativeCursor(window, cursor);
}

namespace core {

// The last position stored by button and move events or SetLastPointer. Wheel events do not change
// it.
void LastPointer(int* x, int* y) {
  *x = Registry().pointerX;
  *y = Registry().pointerY;
}

void SetLastPointer(int x, int y) {
  Registry().pointerX = x;
  Registry().pointerY = y;
}

}  // namespace core

uint32_t TimeGetTime() {
  // Each clock read also tells the backend that a poll happened. GetTickCount gives the same
  // value.
  backend::NotePoll();
  return core::NowMs();
}

uint32_t GetTickCount() { return TimeGetTime(); }

// Widened to 64 bits before the multiply so it cannot wrap: 4294967295 ms becomes 4294967295000
// µs.
void Sleep(uint32_t milliseconds) { backend::SleepMicros(static_cast<uint64_t>(milliseconds) * 1000); }

LocalDateTime GetLocalDateTime() { return backend::NativeLocalDateTime(); }

namespace core {

// Letters come out lowercase unless shift is held. With ctrl, a letter gives its control code
// (Ctrl+C is 'C'-'A'+1 = 3), and any other key gives 0.
uint32_t CharacterForKey(unsigned vk, bool shift, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return vk - 'A' + 1;
    return shift ? vk : vk - 'A' + 'a';
  }
  if (ctrl) return 0;
  if (vk >= '0' && vk <= '9') {
    // The US shifted digit row, indexed by the digit: shift+'1' gives '!' and shift+'0' gives ')'.
    static const char shifted[] = ")!@#$%^&*(";
    return shift ? static_cast<uint32_t>(shifted[vk - '0']) : vk;
  }
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    default: return 0;
  }
}

}  // namespace core

}  // namespace platform
