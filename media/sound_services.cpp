// Start-up, stop-all and shutdown of the sound channels and the Ogg player.
#include "media/sound_services.h"

#include <cstring>

#include "interpreter/seams.h"
#include "media/dwave.h"
#include "media/movies.h"
#include "media/ogg_player.h"
#include "media/sound_channels.h"

void StartSoundServices() {
  soundChannels.InitDirectSound();
  oggPlayerLoaded = kOggPlaybackLibraryUsed ? 1 : 0;
  if (oggPlayerLoaded) {
    std::memset(oggPlayerChannels, 0, sizeof oggPlayerChannels);
    ogg_player::Initialize();
  }
  interpreterSeams.playVoiceDwave = PlayVoiceDwave;
}

void FinalizeOggBackend() {
  if (oggPlayerLoaded) ogg_player::Finalize();
}

void ReleaseSoundChannels() { soundChannels.ReleaseSoundChannels(); }

void StopAllSound(int withLoops) {
  StopAviMovie();
  if (!withLoops) return;
  for (int channel = 0; channel < kSoundChannelCount; ++channel)
    if (soundChannels.loop[channel]) StopDwave(channel);
}

void ClearSoundPlugins() { soundPlugins.clear(); }
