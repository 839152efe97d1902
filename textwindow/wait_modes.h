// The modes and settings every wait of the engine reads: skip, auto and
// autoclick with their times, the click sounds, the click cursors, and the
// hooks a click wait calls for the right click and the wheel. One object owns
// them; the menu bar and envdata take the cells through the accessors rather
// than keeping copies.
#pragma once

#include <cstdint>
#include <vector>

#include "core/input_flags.h"
#include "graphics/sprite.h"

constexpr int kClickVoiceSize = 256;
constexpr int32_t kDefaultAutoModeWaitMs = 1000;

struct WaitModes {
  // Cells shared with the window procedure, which ends skip and auto mode
  // on a click.
  int32_t& SkipMode() { return inputFlags.skipMode; }
  int32_t& AutoMode() { return inputFlags.autoMode; }
  int32_t& AutoClickOn() { return inputFlags.autoClickOn; }
  int32_t& AutoModeWait() { return autoModeWait; }
  int32_t& AutoModeWaitMin() { return autoModeWaitMin; }
  int32_t& AutoModeWaitMax() { return autoModeWaitMax; }

  // The auto time in ms; -n means n ms for each character of the last text.
  int32_t autoModeWait = kDefaultAutoModeWaitMs;
  int32_t autoModeWaitMin = 0;
  int32_t autoModeWaitMax = 10000;  // a usable dialog range until automode_time2 sets one
  int32_t autoClickMs = 0;
  int32_t autoModeDeclared = 0;  // `automode`, `mode_ext`
  char clickLineVoice[kClickVoiceSize] = {};  // after a line wait and `click`
  char clickPageVoice[kClickVoiceSize] = {};  // after a page wait
  uint32_t waitTimerBase = 0;

  // The line and the page cursor, animated by their cells.
  Sprite cursorSurfaces[2];
  // The screen under the cursor during a click wait.
  Sprite clickSaveSurface;
  // The image specs `setcursor` gave (saved with the game); empty for a
  // default cursor.
  char cursorImageNames[2][256] = {};
};

extern WaitModes waitModes;

// What a click wait calls on the player's requests. The defaults stand in
// for the system menu and the lookback viewer until they are bound: the
// right click does nothing and the wait goes on, the wheel likewise.
struct ClickWaitSeams {
  void (*runSystemMenu)(int item);  // -1: the menu the right click opens
  void (*showLookback)();
  // The right-click action (2: a subroutine); the menu commands own it.
  int32_t* rightClickMode;
};

extern ClickWaitSeams clickWaitSeams;
// The defaults that stand in for an owner not bound yet (for the start-up check).
std::vector<const void*> ClickWaitSeamPlaceholders();

// Default cursor `n` (0 line wait, 1 page wait), loaded at once and quietly
// (a missing image is a blank), the script's name for it forgotten. A reset
// and a load take them before any wait, so the first wait shows its cursor
// from its first moment.
void LoadDefaultClickCursor(int n);
// Cursor `n` (0 line wait, 1 page wait) from an image spec, kept by name.
void SetClickCursorImage(int n, const char* spec);
// The names' entries in the save seams.
void BindClickCursorSeams();
