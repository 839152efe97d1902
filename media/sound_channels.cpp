// SoundChannels: the channel state machine (idle, loaded, playing) over the
// audio layer's buffers, the volume rule with its retries, and the reaping
// of finished one-shot sounds on the window timer.
#include "media/sound_channels.h"

#include "core/report_error.h"
#include "media/movies.h"
#include "media/music.h"
#include "platform/clock.h"

SoundChannels soundChannels;
std::atomic<int32_t> soundThreadExit{0};

namespace {

constexpr int kVolumeAttempts = 5;
constexpr uint32_t kVolumeRetryMs = 10;

const char* PlayErrorText(platform::audio::PlayResult result) {
  using platform::audio::PlayResult;
  switch (result) {
    case PlayResult::kBufferLost: return "DSERR_BUFFERLOST";
    case PlayResult::kInvalidCall: return "DSERR_INVALIDCALL ";
    case PlayResult::kInvalidParam: return "DSERR_INVALIDPARAM ";
    case PlayResult::kPrioLevelNeeded: return "DSERR_PRIOLEVELNEEDED";
    default: return nullptr;
  }
}

}  // namespace

SoundChannels::~SoundChannels() { ReleaseSoundChannels(); }

int SoundChannels::InitDirectSound() {
  std::lock_guard guard(lock_);
  if (initialised) return 1;
  if (!platform::audio::OpenOutput()) return 0;
  initialised = 1;
  for (int32_t& a : attenuation) a = 0;
  return 1;
}

void SoundChannels::SetChannelVolume(int channel, int32_t value) {
  for (int attempt = 0; attempt < kVolumeAttempts; ++attempt) {
    {
      std::lock_guard guard(lock_);
      if (attempt == 0) attenuation[channel] = value;
      if (!loaded[channel] || platform::audio::SetVolume(buffer[channel], MillibelsOfAttenuation(value))) return;
    }
    // Unlocked while it waits, so the sound thread's calls go on meanwhile.
    platform::Sleep(kVolumeRetryMs);
  }
}

const char* SoundChannels::StartChannel(int channel, int loopFlag) {
  std::lock_guard guard(lock_);
  endEvent[channel].Reset();
  loop[channel] = loopFlag;
  playing[channel] = 1;
  if (!loaded[channel]) return nullptr;
  return PlayErrorText(platform::audio::Play(buffer[channel], loopFlag != 0));
}

void SoundChannels::PlayChannel(int channel, int loopFlag) {
  // The volume first and on its own: its retries sleep, and nothing may hold
  // the lock across a sleep.
  if (channel == kVoiceChannel) SetChannelVolume(channel, voiceVolume);
  else if (channel <= kLastEffectChannel) SetChannelVolume(channel, seVolume);
  if (const char* error = StartChannel(channel, loopFlag)) ReportError(error, error);
}

void SoundChannels::StopLocked(int channel) {
  playing[channel] = 0;
  if (!loaded[channel]) return;
  loaded[channel] = 0;
  platform::audio::Stop(buffer[channel]);
  platform::audio::ReleaseBuffer(buffer[channel]);
  buffer[channel] = nullptr;
}

void SoundChannels::StopChannel(int channel) {
  std::lock_guard guard(lock_);
  StopLocked(channel);
}

int SoundChannels::IsOneShotChannelPlaying(int channel) {
  std::lock_guard guard(lock_);
  if (!initialised || !playing[channel] || loop[channel]) return 0;
  // A channel marked playing without a sound never signals an end; it counts
  // as ended so that no wait for it can last for ever.
  if (loaded[channel] && !endEvent[channel].Poll()) return 1;
  StopLocked(channel);
  return 0;
}

bool SoundChannels::PollChannelEnd(int channel) {
  std::lock_guard guard(lock_);
  return endEvent[channel].Poll() || !loaded[channel];
}

void SoundChannels::StopLoopingChannels() {
  std::lock_guard guard(lock_);
  for (int channel = 0; channel < kSoundChannelCount; ++channel)
    if (loop[channel] == 1) StopLocked(channel);
}

bool SoundChannels::AnyOneShotMarked(int last) {
  std::lock_guard guard(lock_);
  for (int channel = 0; channel <= last; ++channel)
    if (playing[channel] && !loop[channel]) return true;
  return false;
}

void SoundChannels::ReleaseSoundChannels() {
  soundThreadExit = 1;
  WakeSoundThread();
  std::lock_guard guard(lock_);
  if (!initialised) return;
  for (int channel = 0; channel < kSoundChannelCount; ++channel) StopLocked(channel);
  platform::audio::CloseOutput();
  initialised = 0;
}

void ServiceSoundTimer() {
  for (int channel = 0; channel <= kLastReapedChannel; ++channel) {
    if (soundChannels.playing[channel] && !soundChannels.IsOneShotChannelPlaying(channel) &&
        !soundChannels.loop[channel])
      soundChannels.StopChannel(channel);
  }
  musicPlayer.ServiceTimer();
  ServiceMovieTimer();
}

bool SoundTimerIdle() {
  return !soundChannels.AnyOneShotMarked(kLastReapedChannel) && musicPlayer.TimerIdle() && MovieTimerIdle();
}
