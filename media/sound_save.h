// The sound channels' part of a load: what plays before it is silenced.
#pragma once

// Every looping channel stops; every sound the Ogg player holds is closed
// (one-shot effects on the channels play on).
void StopSoundChannelsForLoad();
void BindSoundSaveHooks();
