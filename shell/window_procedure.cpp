// The main window's procedure: it runs inside whatever pump a wait calls,
// records input for the waits, paints the window and closes the engine. The
// process ends in its handling of WM_DESTROY.
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window.h"
#include "shell/main_window.h"

namespace {

constexpr const char* kCloseQuestion = "\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";  // 終了しますか？
constexpr const char* kCloseCaption = "\x8FI\x97\xB9\x8Am\x94""F";                            // 終了確認
constexpr uintptr_t kPlaybackTimer = 1;
constexpr uint32_t kPlaybackTimerMs = 30;

platform::LResult HandleClose(platform::WindowHandle window) {
  platform::KillTimer(window, kPlaybackTimer);
  int answer = platform::MessageBox(window, kCloseQuestion, kCloseCaption,
                                    platform::MB_YESNO | platform::MB_ICONQUESTION);
  if (answer != platform::IDYES) {
    platform::SetTimer(window, kPlaybackTimer, kPlaybackTimerMs);
    return 0;
  }
  platform::ReleaseInstanceLock(instanceMutex);
  instanceMutex = nullptr;
  platform::DestroyWindow(window);
  return 1;
}

[[noreturn]] void HandleDestroy() {
  RemoveTempDir();
  platform::PostQuitMessage(0);
  platform::Message message;
  while (platform::GetMessage(&message, nullptr, 0, 0)) {
  }
  platform::ExitProcess(processExitStatus);
}

}  // namespace

platform::LResult MainWindowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam) {
  if (mainWindow) mainWindow->lastMessage = message;
  switch (message) {
    case platform::WM_PAINT: {
      platform::PaintInfo paint = platform::BeginPaint(window);
      platform::EndPaint(window, paint);
      return 0;
    }
    case platform::WM_CLOSE:
      return HandleClose(window);
    case platform::WM_DESTROY:
      HandleDestroy();
    default:
      return platform::DefWindowProc(window, message, wParam, lParam);
  }
}
