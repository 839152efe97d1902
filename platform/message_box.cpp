// Message boxes on the shared modal loop: the backend shows the box and
// reports the answer; the loop tests for it after every message.
#include "platform/message_box.h"

#include "platform/backend.h"
#include "platform/encoding.h"
#include "platform/modal_loop.h"
#include "platform/queue_internal.h"
#include "platform/window.h"

namespace platform {

int MessageBox(WindowHandle owner, std::string_view textSjis, std::string_view captionSjis, unsigned type) {
  OMBREL_ASSERT_WINDOW_THREAD();
  Window* ownerWindow = IsWindow(owner) ? owner : nullptr;
  backend::NativeMessageBox* box =
      backend::OpenNativeMessageBox(ownerWindow, Cp932ToUtf8(textSjis), Cp932ToUtf8(captionSjis), type);
  int answer = IDOK;
  RunModalLoop(ownerWindow, [&] { return backend::PollNativeMessageBox(box, &answer); });
  return answer;
}

}  // namespace platform
