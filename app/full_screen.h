// Switching the main window between windowed and full-screen display (the
// FULL, WINDOW and Alt+Enter menu commands), and the playback timer's id.
#pragma once

#include <cstdint>

#include "platform/types.h"

inline constexpr unsigned kFullScreenCommand = 40002;
inline constexpr unsigned kWindowedCommand = 40003;
inline constexpr unsigned kToggleFullScreenCommand = 40029;
inline constexpr uintptr_t kPlaybackTimerId = 1;
inline constexpr uint32_t kPlaybackTimerMs = 30;

// In full screen the menu bar is attached only while it is wanted: attaches
// or detaches it and repaints the window.
void ShowFullScreenMenuBar(platform::WindowHandle window, bool show);
// Two attempts; on failure nothing changes.
void EnterFullScreen(platform::WindowHandle window);
// Up to ten attempts, 5 ms apart.
void LeaveFullScreen(platform::WindowHandle window);
