// The sound's part of saves: what a save records of the music, what plays
// before a load is silenced, and the music restarted after it.
#pragma once

#include "core/saved_state.h"

// Every looping channel stops; every sound the Ogg player holds is closed
// (one-shot effects on the channels play on).
void StopSoundChannelsForLoad();
// The music's part of a save: the names and states a save point records.
void CaptureMusicState(SavedSound& out);
// The voice plays through the music player now (item 15 of a load).
bool VoiceOnBgmChannel();
// Step 18 of a load: the main window's CD, MIDI, wave and music names and
// loop flags are already restored; `in` holds the rest.
void RestartMusicAfterLoad(const SavedSound& in);
