// A shown headless window with scripted input at virtual times, for the
// platform tests of modal loops, menus, dialogs and text fields.
#pragma once

#include <vector>

#include "platform/headless/headless_config.h"
#include "platform/window.h"

namespace test_support {

// Configures the headless backend afresh with `events` and opens the window.
inline platform::WindowHandle OpenScriptedWindow(std::vector<platform::headless::ScriptedEvent> events,
                                                 platform::WindowProc procedure) {
  platform::headless::Config config;
  config.events = std::move(events);
  platform::headless::Configure(config);
  platform::WindowSpec spec;
  spec.procedure = procedure;
  platform::WindowHandle window = platform::CreateWindow(spec);
  platform::ShowWindow(window, platform::SW_SHOWNORMAL);
  return window;
}

// Closes it and leaves the backend with no scripted input.
inline void CloseScriptedWindow(platform::WindowHandle window) {
  if (window) platform::DestroyWindow(window);
  platform::headless::Configure(platform::headless::Config{});
}

}  // namespace test_support
