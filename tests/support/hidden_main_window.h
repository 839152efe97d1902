// A hidden headless main window of the given size on a clock without a time
// limit, for fuzz targets and benchmarks that run the engine in process.
#pragma once

#include <cstdint>

#include "app/window_procedure.h"
#include "core/main_window.h"
#include "graphics/multiply_table.h"
#include "platform/headless/headless_config.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace test_support {

// While set, each WM_TIMER of the window runs this before the engine's own
// timer work, so a test can post its input on the ticks of a wait.
inline void (*onTimerTick)() = nullptr;

inline platform::LResult HiddenMainWindowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                              platform::LParam lParam) {
  if (message == platform::WM_TIMER && onTimerTick) onTimerTick();
  return MainWindowProc(window, message, wParam, lParam);
}

// Opens it once per process and makes it the main window; the screen takes its size.
inline void OpenHiddenMainWindow(int width, int height) {
  static MainWindow engine;
  // The screen size is set on every call: tests run earlier in the same
  // process may have changed it.
  screenWidth = width;
  screenHeight = height;
  if (engine.window) return;
  platform::headless::Config config;
  config.maxMs = uint64_t{1} << 50;
  platform::headless::Configure(config);
  BuildMultiplyTable();
  platform::WindowSpec spec;
  spec.procedure = HiddenMainWindowProc;
  spec.clientWidth = width;
  spec.clientHeight = height;
  engine.window = platform::CreateWindow(spec);
  mainWindow = &engine;
}

}  // namespace test_support
