// The sound subsystem's part of start-up and shutdown: the channels and the
// Ogg library chosen at start, the stop-all of resets and errors, the
// release at window destruction. The shell reaches these through its seams.
#pragma once

#include <cstdint>

// InitDirectSound, then the Ogg library (the player, unless the setting
// picks the whole-file decoder); binds the voice shorthand.
void StartSoundServices();
void FinalizeOggBackend();
void ReleaseSoundChannels();
// With `withLoops`, every looping channel stops; one-shot effects go on.
void StopAllSound(int withLoops);
// The same with the music and CD fade-out times held at 0 (resets, loads,
// errors and window destruction stop without fading).
void StopAllSoundAtOnce(int withLoops);
// Every sound silenced at once, no fades: the music and CD, the waveaudio
// device and all the sound channels (errors and window destruction).
void SilenceAllSound();
// A channel's volume through whichever back end holds it (the Ogg player's
// slot or the channel set).
void ApplyChannelVolume(int channel, int32_t attenuation);
// The sound plug-in rows of the previous run are forgotten.
void ClearSoundPlugins();
// Every reset: silence without fading, the script's start values of the
// music and CD fades, and the sound thread (started by the first one).
void ResetSoundForEngine();
