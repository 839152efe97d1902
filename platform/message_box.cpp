// Our own modal loop for message boxes: the owner is disabled (its input is
// dropped) while every other message (timers, paints, posted commands) keeps
// being dispatched, until the backend reports the answer.
#include "platform/message_box.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/encoding.h"
#include "platform/queue_internal.h"
#include "platform/window.h"

namespace platform {
namespace {

bool IsInputMessage(uint32_t id) {
  return (id >= WM_KEYFIRST && id <= WM_KEYLAST) || (id >= WM_MOUSEFIRST && id <= WM_MOUSELAST) || id == WM_CLOSE;
}

}  // namespace

int MessageBox(WindowHandle owner, std::string_view textSjis, std::string_view captionSjis, unsigned type) {
  Window* ownerWindow = IsWindow(owner) ? owner : nullptr;
  bool reenable = ownerWindow && ownerWindow->enabled;
  if (ownerWindow) ownerWindow->enabled = false;
  backend::NativeMessageBox* box =
      backend::OpenNativeMessageBox(ownerWindow, Cp932ToUtf8(textSjis), Cp932ToUtf8(captionSjis), type);
  int answer = IDOK;
  bool quit = false;
  int quitCode = 0;
  while (!backend::PollNativeMessageBox(box, &answer)) {
    Message m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.id == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(m.wParam);
        continue;
      }
      if (IsInputMessage(m.id) && m.window && !m.window->enabled) continue;
      TranslateMessage(m);
      DispatchMessage(m);
      if (m.id == WM_PAINT && IsWindow(m.window)) ValidateRect(m.window, nullptr);
    }
    uint64_t wait = std::min(core::MicrosUntilNextTimer(50000), backend::NativeMessageBoxWait(box));
    if (!core::HasPendingMessages() && !core::WindowNeedingPaint(nullptr)) backend::WaitForNativeEvents(wait);
  }
  if (quit) PostQuitMessage(quitCode);
  if (reenable && IsWindow(owner)) owner->enabled = true;
  return answer;
}

}  // namespace platform
