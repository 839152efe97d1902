// A load starts from silence: the looping sounds of the game left behind and
// everything in the Ogg player stop before the saved music starts again.
// The save layout keeps no channel sounds or channel volumes, so a channel's
// volume stays what the running game set.
#include "media/sound_save.h"

#include "core/save_state_seams.h"
#include "media/ogg_player.h"
#include "media/sound_channels.h"
#include "media/sound_settings.h"

void StopSoundChannelsForLoad() {
  soundChannels.StopLoopingChannels();
  if (!oggPlayerLoaded) return;
  for (int channel = 0; channel < kSoundChannelCount; ++channel) {
    ogg_player::Close(channel);
    oggPlayerChannels[channel] = 0;
  }
}

void BindSoundSaveHooks() { saveStateSeams.sound.stopForLoad = StopSoundChannelsForLoad; }
