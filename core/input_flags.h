// Input and mode flags: set by the window procedure and the menus, consumed by
// the waits of the text window (clicks, skip and auto mode, page mode, text
// speed, the full-screen menu bar, the custom cursor).
#pragma once

#include <cstdint>

#include "platform/input.h"

extern int32_t leftClicked;   // a left release, Space or Enter was seen
extern int32_t rightClicked;  // a right release was seen
extern int32_t clickPosX;     // last button press or release; -1 when cleared
extern int32_t clickPosY;
extern int32_t skipMode;
extern int32_t autoMode;
extern int32_t autoClickOn;
extern int32_t pageMode;
extern int32_t textSpeedIndex;  // 0 slow, 1 normal, 2 fast
extern int32_t menuBarHidden;   // full screen: the bar is detached
extern int32_t menuBarDeleted;  // deletemenu: the bar is never shown
extern int32_t displaySwitching;
extern int32_t cdIdleTicks;
extern platform::CursorHandle mouseCursor;  // null: the class arrow

// Requests of the waits' own commands read by the window procedure.
extern int32_t reportFunctionKeys;  // getfunction: F10 is the script's
extern int32_t reportEnter;         // getenter: Enter is not a click
extern int32_t clickResultOn;       // lr_trap_value: the next release sets a variable
extern int32_t clickResultVar;
extern int32_t waveIsVoice;         // a voice plays on the waveaudio device
extern int32_t directShowMovieActive;
extern int32_t movieAsync;

// Set by a wait that rests in WaitMessage and counts on the playback timer's
// ticks to bring its own checks round (a time-out, an animation); cleared
// when it wakes. The timer does not rest while it is set.
extern bool waitCountsOnTicks;
