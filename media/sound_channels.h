// The 200 sound channels: each holds one decoded sound in an audio buffer and
// plays it once or looped; voices on 0, effects on 1-197, loopbgm on 198/199.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "media/sound_settings.h"
#include "platform/audio.h"

class SoundChannels {
 public:
  SoundChannels() = default;
  ~SoundChannels();
  SoundChannels(const SoundChannels&) = delete;
  SoundChannels& operator=(const SoundChannels&) = delete;

  // Opens the output once (1), or 0 when there is none; a second call
  // returns 1 and changes nothing.
  int InitDirectSound();
  // Stores the attenuation and applies it to a loaded channel (5 attempts).
  void SetChannelVolume(int channel, int32_t attenuation);
  // Marks the channel playing and starts its buffer; a failed start ends the
  // run with the failure's text.
  void PlayChannel(int channel, int loop);
  // PlayChannel's steps without the volume and without reporting: the
  // failure's text, or null. For callers off the window thread.
  const char* StartChannel(int channel, int loop);
  void StopChannel(int channel);
  // 1 while a one-shot play sounds; an ended (or never loaded) one is
  // stopped and gives 0.
  int IsOneShotChannelPlaying(int channel);
  // The end flag of the channel, consumed (the loopbgm hand-over).
  bool PollChannelEnd(int channel);
  void StopLoopingChannels();
  // True while a channel up to `last` is marked playing once (not looped).
  bool AnyOneShotMarked(int last);
  void ReleaseSoundChannels();
  // Loads the file (a script name, or a host path when `hostPath`) into the
  // channel; 1 on success.
  int LoadChannelFromFile(int channel, const char* path, bool hostPath = false);

  int32_t initialised = 0;
  int32_t attenuation[kSoundChannelCount] = {};
  platform::audio::EndFlag endEvent[kSoundChannelCount];
  platform::audio::Buffer* buffer[kSoundChannelCount] = {};
  int32_t loaded[kSoundChannelCount] = {};
  int32_t loop[kSoundChannelCount] = {};
  int32_t playing[kSoundChannelCount] = {};
  // The sound thread's stop request, set first by ReleaseSoundChannels and
  // cleared when the thread starts; polled by the thread between passes.
  std::atomic<int32_t> soundThreadExit{0};

 private:
  void StopLocked(int channel);
  // Every operation holds this, so the sound thread's poll-and-stop of a
  // channel cannot interleave with the window thread's loads and stops.
  std::recursive_mutex lock_;
};

extern SoundChannels soundChannels;

// ServiceSoundTimer, on every tick of the 30 ms window timer: finished
// one-shot sounds on channels 0-196 lose their buffers.
void ServiceSoundTimer();
// True while a tick would find nothing to do: no one-shot sound on those
// channels to reap, no music step, no background movie.
bool SoundTimerIdle();
