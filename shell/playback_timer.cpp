// The playback timer's arming and its rest rule.
#include "shell/playback_timer.h"

#include "media/sound_channels.h"
#include "platform/messages.h"
#include "shell/full_screen.h"

// While this is true, the playback timer may not rest, whatever the sound timer's state.
bool waitCountsOnTicks = false;

bool PlaybackTimerMayRest() { return !waitCountsOnTicks && SoundTimerIdle(); }

void StartPlaybackTimer(platform::WindowHandle window) {
  platform::SetTimer(window, kPlaybackTimerId, kPlaybackTimerMs);
  // The rest rule is attached to the same id right after arming.
  platform::SetTimerRest(window, kPlaybackTimerId, PlaybackTimerMayRest);
}
