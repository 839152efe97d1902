// The main window's 30 ms playback timer (kPlaybackTimerId): it reaps ended
// sounds, restarts looping music and drives background movies, and rests
// while none of that is active so that an idle engine sleeps.
#pragma once

#include "platform/types.h"

// Arms the timer with its rest rule.
void StartPlaybackTimer(platform::WindowHandle window);
// The rule: nothing the timer serves is active and no wait counts on its ticks.
bool PlaybackTimerMayRest();
