// The music's part of the save files: what a save keeps beyond the main
// window's device names, and the restart of every device after a load.
#include <cstdlib>
#include <string>

#include "core/main_window.h"
#include "core/save_state_seams.h"
#include "media/music.h"
#include "media/sound_services.h"

namespace {

void CaptureMusic(SavedSound& out) {
  out.bgmKeptForSaves = musicPlayer.bgmKeptForSaves;
  out.voiceOnBgmChannel = musicPlayer.voiceOnBgmChannel;
  out.loopBgmIntroName = musicPlayer.loopBgmIntroName;
  out.loopBgmLoopName = musicPlayer.loopBgmLoopName;
  out.bgmLoopFlag2 = musicPlayer.bgmLoopFlag2;
  out.bgmSavedName = musicPlayer.bgmSavedName;
}

bool VoiceOnBgmChannel() { return musicPlayer.voiceOnBgmChannel != 0; }

// The devices the loaded state names play again, as they were saved.
void RestartMusic(const SavedSound& in) {
  MainWindow* w = mainWindow;
  musicPlayer.bgmKeptForSaves = in.bgmKeptForSaves;
  musicPlayer.bgmSavedName = in.bgmSavedName.substr(0, 63);
  if (w->cdTrack != -1) {
    const int32_t track = w->cdTrack;
    w->cdTrack = -1;
    musicPlayer.PlayCdTrack(track, w->cdLoop);
  }
  if (w->midiFileName[0]) musicPlayer.PlayMidiFile(std::string(w->midiFileName), w->midiLoop);
  if (w->waveFileName[0] && w->waveLoop) musicPlayer.PlayWaveMci(std::string(w->waveFileName), 1);
  if (w->bgmFileName[0]) {
    const std::string name = w->bgmFileName;
    w->bgmFileName[0] = '\0';  // not playing yet: nothing for PlayBgm's stop to fade
    if (in.bgmLoopFlag2) musicPlayer.PlayBgm(name, w->bgmLoop, std::atof(in.bgmSavedName.c_str()), 1);
    else musicPlayer.PlayBgm(name, w->bgmLoop, 0.0, 0);
  }
  if (!in.loopBgmIntroName.empty()) musicPlayer.PlayLoopBgm(in.loopBgmIntroName, in.loopBgmLoopName);
}

}  // namespace

void BindMusicSaveState() {
  // stopForLoad belongs to the sound channels' own hooks.
  saveStateSeams.sound.capture = CaptureMusic;
  saveStateSeams.sound.voiceOnBgmChannel = VoiceOnBgmChannel;
  saveStateSeams.sound.restart = RestartMusic;
}
