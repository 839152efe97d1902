// The playback timer's arming and its rest rule.
#include "app/playback_timer.h"

#include "app/full_screen.h"
#include "core/input_flags.h"
#include "media/sound_channels.h"
#include "platform/messages.h"

// Rest only when no wait counts on the timer's ticks and the sound side reports nothing to serve.
bool PlaybackTimerMayRest() { return !inputFlags.waitCountsOnTicks && SoundTimerIdle(); }

// The rest rule is tied to the same timer id, so it governs just this timer.
void StartPlaybackTimer(platform::WindowHandle window) {
  platform::SetTimer(window, kPlaybackTimerId, kPlaybackTimerMs);
  platform::SetTimerRest(window, kPlaybackTimerId, PlaybackTimerMayRest);
}
