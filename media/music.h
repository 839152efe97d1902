// The music side of the sound subsystem, owned by one object: the
// background music (through the Ogg player on channel 199, else a decoded
// stream) with its fades and loop restart, the loopbgm pair on channels
// 198/199, the waveaudio and MIDI devices, and the virtual CD with its own
// volume control. The menus, envdata and the movie player bind to its
// accessors and setters.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/music_playback.h"

inline constexpr int32_t kCdVolumeMax = 65535;

class MusicPlayer {
 public:
  // Background music.
  int PlayBgm(const std::string& name, int loop, double seconds, int useStart);
  int StopBgm();
  // Attenuation 0 (full) .. 100 (silent).
  int SetBgmVolume(int32_t attenuation);
  void FadeInBgm(int32_t target, int32_t ms);
  // bgmfadein: the fade-in of the music started from now on and of each
  // restart of looped music.
  void SetBgmFadeIn(int32_t ms);
  void FadeOutBgm(int32_t ms);
  int PlayLoopBgm(const std::string& intro, const std::string& loopFile);
  int StopLoopBgm();
  void FadeOutLoopBgm(int32_t ms);
  // The "mv" voice line: the music player at the voice volume, once.
  void PlayVoiceOnBgm(const char* path);
  // True while that voice line still sounds; once it has ended the music
  // is stopped, at once, and this gives false.
  bool VoiceOnBgmSounding();
  // The bgm/mp3loop start form: "(seconds)file".
  void PlayBgmCommand(const std::string& name, int loop);
  int32_t BgmVolume() const { return bgmVolume.load(); }
  int32_t BgmUserVolume() const { return bgmUserVolume.load(); }
  // The player's music level (volume dialog, envdata): both volumes.
  void SetBgmUserVolume(int32_t attenuation);

  // Waveaudio device.
  int PlayWaveMci(const std::string& name, int loop);
  int StopMciWaveFile();
  int StopMciWave();
  int IsWavePlaying();
  int IsOneShotWavePlaying();
  int PlayWaveFromStart();

  // MIDI sequencer.
  int PlayMidiFile(const std::string& name, int loop);
  int StopMidi();
  int RestartMidi();

  // Virtual CD.
  int PlayCdTrack(int32_t track, int loop);
  int StopCd();
  void FadeOutCd(int32_t ms);
  void StopCdDevice();
  void CloseCdDevice();
  int IsCdPlaying();
  int32_t CurrentCdTrack() const;
  // The CD volume control, 0 .. kCdVolumeMax (a negative value sets 0).
  int32_t GetCdMixerVolume() const { return cdVolume.load(); }
  void SetCdMixerVolume(int32_t value);
  // The device's completion notice (MCI_NOTIFY_SUCCESSFUL = 1).
  void CdNotify(uintptr_t flags, intptr_t device);

  // The 30 ms timer's music steps: CD, MIDI, stream and wave restarts.
  void ServiceTimer();
  // True while none of those steps can have anything to do, nor a loopbgm
  // hand-over an error to report: the timer may rest.
  bool TimerIdle();
  // Everything off and released (window destruction).
  void Shutdown();

  // The sound thread's reach: one ducking step and the loopbgm hand-over.
  // Each returns true when its duty applied in this pass.
  bool DuckStep(uint32_t now);
  bool HandOverLoopBgm();
  // True when one of them may apply (what WakeSoundThread announces).
  bool SoundThreadHasWork() const;

  std::atomic<int32_t> bgmVolume{0};
  std::atomic<int32_t> bgmUserVolume{0};
  int32_t bgmFadeInMs = 0;
  int32_t bgmFadeOutMs = 0;
  std::atomic<int32_t> bgmFadeOutRunning{0};
  std::atomic<int32_t> bgmThroughOgg{0};
  int32_t directShowBgmActive = 0;
  int32_t bgmLoopFlag2 = 0;
  std::string bgmSavedName;  // at most 63 characters
  std::atomic<int32_t> voiceOnBgmChannel{0};
  std::string loopBgmIntroName;
  std::string loopBgmLoopName;
  std::atomic<int32_t> loopBgmState{0};
  std::atomic<int32_t> bgmDuckOn{0};
  int32_t bgmKeptForSaves = 0;
  int32_t cdFadeOutMs = 1000;
  int32_t cdRestoreVolume = -1;
  int32_t cdAudioEnabled = 1;
  std::atomic<int32_t> cdVolume{kCdVolumeMax};
  // The movie's volume follows the music's attenuation (the movie player
  // binds this; movieActive is set while a movie plays).
  void (*applyMovieVolume)(int32_t attenuation) = nullptr;
  std::atomic<int32_t> movieActive{0};
  // Taken by loopbgm start, stop and fade steps and by the hand-over; never
  // held across a sleep.
  std::recursive_mutex soundLock;

 private:
  void CloseStream();
  int OpenMusicStream(const std::string& name, bool loop);
  void ApplyStreamVolume(int32_t attenuation);
  void ApplyCdVolume();
  void StopLoopBgmNow();

  std::recursive_mutex streamLock_;  // the stream against the sound thread's volume steps
  std::unique_ptr<platform::music::Playback> stream_;
  std::unique_ptr<platform::music::Playback> wave_;
  std::unique_ptr<platform::music::Playback> midi_;
  std::unique_ptr<platform::music::Playback> cd_;
  int32_t cdTrackCount_ = -1;  // -1: not looked for yet, 0: no disc
  int32_t cdPlaying_ = 0;
  int32_t cdIdleTicks_ = 0;
  uint32_t duckStepTime_ = 0;
  bool bgmIsVoice_ = false;  // the music playing is an "mv" voice line
  std::atomic<const char*> threadError_{nullptr};
};

// The millibels of the stream and movie volume for an attenuation 0 (full)
// to 100: 100 is -9999, not silence.
int32_t StreamMillibels(int32_t attenuation);

extern MusicPlayer musicPlayer;

// The SoundFont of the MIDI synthesiser: OMBREL_SOUNDFONT when set, else
// soundSettings.soundFont.
std::string SoundFontPath();

// The sound thread: started at the first reset, asked to end and joined at
// window destruction.
void StartSoundThread();
void StopSoundThread();
// Called after anything that gives the sound thread work (ducking turned on,
// a loopbgm intro started, a movie ended, the stop request): a thread
// resting for want of work looks again.
void WakeSoundThread();
