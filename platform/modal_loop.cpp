// The modal loop: takes one message at a time, drops input meant for
// disabled windows, and between messages blocks in the backend's wait until
// the next timer is due or something arrives.
#include "platform/modal_loop.h"

#include "platform/backend.h"
#include "platform/queue_internal.h"
#include "platform/window.h"

namespace platform {
namespace {

// With no timer pending the wait still ends now and then, so the loop never
// depends on a wake-up alone.
constexpr uint64_t kIdleWaitMicros = 500000;

bool IsInputMessage(uint32_t id) {
  return (id >= WM_KEYFIRST && id <= WM_KEYLAST) || (id >= WM_MOUSEFIRST && id <= WM_MOUSELAST) || id == WM_CLOSE;
}

bool TakeMessage(Message* m, ModalMessages messages) {
  if (messages == ModalMessages::All) return PeekMessage(m, nullptr, 0, 0, PM_REMOVE);
  return PeekMessage(m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) ||
         PeekMessage(m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE);
}

}  // namespace

void RunModalLoop(WindowHandle owner, const std::function<bool()>& done, ModalMessages messages) {
  OMBREL_ASSERT_WINDOW_THREAD();
  Window* ownerWindow = IsWindow(owner) ? owner : nullptr;
  bool reenable = ownerWindow && ownerWindow->enabled;
  if (ownerWindow) ownerWindow->enabled = false;
  bool quit = false;
  int quitCode = 0;
  while (!done()) {
    Message m;
    if (TakeMessage(&m, messages)) {
      if (m.id == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(m.wParam);
        continue;
      }
      if (IsInputMessage(m.id) && m.window && !m.window->enabled) continue;
      TranslateMessage(m);
      DispatchMessage(m);
      // A window procedure that does not paint must not get WM_PAINT forever.
      if (m.id == WM_PAINT && IsWindow(m.window)) ValidateRect(m.window, nullptr);
      continue;
    }
    if (done()) break;
    if (core::HasUnseenPosts()) continue;
    if (messages == ModalMessages::All && core::WindowNeedingPaint(nullptr)) continue;
    backend::WaitForNativeEvents(core::MicrosUntilNextTimer(kIdleWaitMicros));
  }
  if (quit) PostQuitMessage(quitCode);
  if (reenable && IsWindow(owner)) owner->enabled = true;
}

}  // namespace platform
