// Input and mode flags: set by the window procedure and the menus, consumed by
// the waits of the text window (clicks, skip and auto mode, page mode, text
// speed, the full-screen menu bar, the custom cursor).
#pragma once

#include <cstdint>

#include "platform/input.h"

struct InputFlags {
  int32_t leftClicked = 0;   // a left release, Space or Enter was seen
  int32_t rightClicked = 0;  // a right release was seen
  int32_t clickPosX = -1;    // last button press or release; -1 when cleared
  int32_t clickPosY = -1;
  int32_t skipMode = 0;
  int32_t autoMode = 0;
  int32_t autoClickOn = 0;
  int32_t pageMode = 0;
  int32_t textSpeedIndex = 1;  // 0 slow, 1 normal, 2 fast
  int32_t menuBarHidden = 0;   // full screen: the bar is detached
  int32_t menuBarDeleted = 0;  // deletemenu: the bar is never shown
  int32_t displaySwitching = 0;
  int32_t cdIdleTicks = 0;
  platform::CursorHandle mouseCursor = nullptr;  // null: the class arrow

  // Requests of the waits' own commands read by the window procedure.
  int32_t reportFunctionKeys = 0;  // getfunction: F10 is the script's
  int32_t reportEnter = 0;         // getenter: Enter is not a click
  int32_t clickResultOn = 0;       // lr_trap_value: the next release sets a variable
  int32_t clickResultVar = 0;
  int32_t waveIsVoice = 0;         // a voice plays on the waveaudio device
  int32_t directShowMovieActive = 0;
  int32_t movieAsync = 0;

  // Set by a wait that rests in WaitMessage and counts on the playback
  // timer's ticks to bring its own checks round (a time-out, an animation);
  // cleared when it wakes. The timer does not rest while it is set.
  bool waitCountsOnTicks = false;
};

extern InputFlags inputFlags;
