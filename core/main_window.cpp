// The application object: creating the main window, the three message pumps
// and the key polls that the waits, fades and effects use.
#include "core/main_window.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"

MainWindow* mainWindow = nullptr;
platform::AcceleratorTable accelTable;
char tempDirPath[256] = {};
char messageBuffer[2000] = {};
int32_t screenWidth = 640;
int32_t screenHeight = 480;
int processExitStatus = 0;
int32_t pluginPaintBusy = 0;
int32_t skipNeedsCtrlAlt = 0;

namespace {

void HandleMessage(MainWindow* application, const platform::Message& message) {
  if (!platform::TranslateAccelerator(application->window, accelTable, message)) platform::TranslateMessage(message);
  platform::DispatchMessage(message);
}

}  // namespace

MainWindow::MainWindow() { waveState.loop = 0; }

MainWindow::~MainWindow() {
  waveState.loop = 0;
  // The waveaudio device's "stop" and "close" go through the media layer
  // once it exists; nothing plays before that.
}

int MainWindow::PumpMessageAfterSleep() {
  platform::Sleep(2);
  platform::Message message;
  if (!platform::PeekMessage(&message, nullptr, 0, 0, platform::PM_REMOVE)) return 0;
  HandleMessage(this, message);
  return 1;
}

int MainWindow::PumpMessageOrSleep() {
  platform::Message message;
  if (!platform::PeekMessage(&message, nullptr, 0, 0, platform::PM_REMOVE)) {
    platform::Sleep(5);
    return 0;
  }
  HandleMessage(this, message);
  return 1;
}

int MainWindow::PumpOneMessage() {
  platform::Message message;
  if (!platform::PeekMessage(&message, nullptr, 0, 0, platform::PM_REMOVE)) return 0;
  HandleMessage(this, message);
  return 1;
}

void MainWindow::InvalidateMainWindow(const platform::Rect* rect, int erase) {
  platform::InvalidateRect(window, rect, erase != 0);
}

int IsKeyDown(int virtualKey) {
  if (!mainWindow) return 0;
  return static_cast<uint16_t>(platform::GetAsyncKeyState(mainWindow->window, static_cast<unsigned>(virtualKey)));
}

int IsSkipKeyDown() {
  if (!IsKeyDown(platform::VK_CONTROL)) return 0;
  if (skipNeedsCtrlAlt && !IsKeyDown(platform::VK_MENU)) return 0;
  return 0x8000;
}
