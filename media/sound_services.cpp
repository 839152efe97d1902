// Start-up, stop-all and shutdown of the sound channels, the Ogg player,
// the music, the devices and the sound thread.
#include "media/sound_services.h"

#include <cstring>

#include "core/input_flags.h"
#include "core/main_window.h"
#include "interpreter/seams.h"
#include "media/dwave.h"
#include "media/movies.h"
#include "media/music.h"
#include "media/ogg_player.h"
#include "media/sound_channels.h"
#include "media/sound_settings.h"

namespace {

void PlayVoiceWave(const char* path) {
  // The wave is marked as a voice before the MCI player starts it unlooped.
  inputFlags.waveIsVoice = 1;
  musicPlayer.PlayWaveMci(path, 0);
}

void PlayVoiceMp3(const char* path) { musicPlayer.PlayVoiceOnBgm(path); }

}  // namespace

// The Ogg player is initialised only when its library is in use, with its channel marks cleared
// first; the three voice hooks are installed in every case.
void StartSoundServices() {
  soundChannels.InitDirectSound();
  soundSettings.oggPlayerLoaded = kOggPlaybackLibraryUsed ? 1 : 0;
  if (soundSettings.oggPlayerLoaded) {
    std::memset(soundSettings.oggPlayerChannels, 0, sizeof soundSettings.oggPlayerChannels);
    ogg_player::Initialize();
  }
  interpreterSeams.playVoiceDwave = PlayVoiceDwave;
  interpreterSeams.playVoiceWave = PlayVoiceWave;
  interpreterSeams.playVoiceMp3 = PlayVoiceMp3;
}

void FinalizeOggBackend() {
  if (soundSettings.oggPlayerLoaded) ogg_player::Finalize();
}

void ReleaseSoundChannels() {
  // The music falls silent first, at the very moment of the release.
  musicPlayer.Shutdown();
  // The order is the music first, then the sound thread, then the channels and output.
  StopSoundThread();
  soundChannels.ReleaseSoundChannels();
}

void StopAllSound(int withLoops) {
  StopAviMovie();
  MainWindow* w = mainWindow;
  musicPlayer.StopLoopBgm();
  // Every loop flag is cleared before the stops; with no main window, only the movie and the loop
  // BGM stop.
  if (w) w->bgmLoop = w->waveLoop = w->midiLoop = w->cdLoop = 0;
  if (w) musicPlayer.StopCd();
  if (w) musicPlayer.StopMidi();
  if (withLoops) {
    // With `withLoops`, the MCI wave stops only when it loops, and only looping channels stop.
    if (w && w->waveState.loop) musicPlayer.StopMciWaveFile();
    for (int channel = 0; channel < kSoundChannelCount; ++channel)
      if (soundChannels.loop[channel]) StopDwave(channel);
  }
  if (w) musicPlayer.StopBgm();
}

void StopAllSoundAtOnce(int withLoops) {
  // Both fades are zeroed for the stop and then restored: a 1000 ms BGM fade ends at once and
  // comes back as 1000 ms afterwards.
  const int32_t bgmFade = musicPlayer.bgmFadeOutMs;
  const int32_t cdFade = musicPlayer.cdFadeOutMs;
  musicPlayer.bgmFadeOutMs = 0;
  musicPlayer.cdFadeOutMs = 0;
  StopAllSound(withLoops);
  musicPlayer.bgmFadeOutMs = bgmFade;
  musicPlayer.cdFadeOutMs = cdFade;
}

void ClearSoundPlugins() { soundSettings.soundPlugins.clear(); }

void ApplyChannelVolume(int channel, int32_t attenuation) {
  // The Ogg player takes millibels; a sound channel stores the attenuation itself.
  if (soundSettings.OggPlayerHolds(channel)) ogg_player::Volume(channel, MillibelsOfAttenuation(attenuation));
  else soundChannels.SetChannelVolume(channel, attenuation);
}

// Every reset: silence without fading, the script's start values, and the
// sound thread (started by the first one).
void ResetSoundForEngine() {
  StopAllSoundAtOnce(1);
  musicPlayer.bgmFadeInMs = 0;
  // Set after StopAllSoundAtOnce, so the fade it restored is replaced with 1000 ms.
  musicPlayer.cdFadeOutMs = 1000;
  musicPlayer.CloseCdDevice();
  StartSoundThread();
}

void SilenceAllSound() {
  StopAllSoundAtOnce(1);
  musicPlayer.StopMciWave();
  // Unlike StopAllSound, this stops every channel, one-shot effects included.
  for (int channel = 0; channel < kSoundChannelCount; ++channel) StopDwave(channel);
}
