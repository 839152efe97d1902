// MusicPlayer: the background music and its fades, loopbgm, the waveaudio
// and MIDI devices and the virtual CD, over the audio layer's playbacks.
#include "media/music.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "archive/archive_lookup.h"
#include "archive/extraction.h"
#include "archive/game_data_files.h"
#include "archive/temp_copy.h"
#include "core/dll_cache.h"
#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "core/report_error.h"
#include "graphics/image_load_settings.h"
#include "graphics/texts.h"
#include "interpreter/interpreter_loop.h"
#include "media/dwave.h"
#include "media/ogg_player.h"
#include "media/sound_channels.h"
#include "media/sound_files.h"
#include "media/texts.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/window.h"

MusicPlayer musicPlayer;

std::string SoundFontPath() {
  const char* overridden = std::getenv("OMBREL_SOUNDFONT");
  return overridden && *overridden ? std::string(overridden) : soundSettings.soundFont;
}

namespace {

constexpr const char* kCannotOpen = kCannotOpenFile;
constexpr const char* kCdTrackOutOfRange = "The specified parameter is out of range for the specified command.";
constexpr const char* kExpandEntry = "expand";
constexpr size_t kSavedNameMax = 63;
constexpr int kMusicChannel = kLoopBgmChannel;
constexpr int kCdTickLimit = 10;
constexpr uintptr_t kNotifySuccessful = 1;
constexpr intptr_t kCdDeviceId = 1;
constexpr uint32_t kCdRestorePauseMs = 1000;
constexpr int kMaxCdTracks = 99;
constexpr const char* kCdExtensions[] = {"ogg", "mp3", "flac", "wav"};

using ExpandProc = int (*)(const char* source, const char* destination);

// A file the script named, from the game folder or the archives: nothing when
// it is in neither place; no bytes when it is there but cannot be read (longer
// than any sound), which plays nothing, as a device does with such a file.
std::optional<std::string> ReadNamed(const std::string& name) {
  bool found = false;
  std::optional<std::string> bytes = ReadGameDataFile(name, platform::GameFileKind::kSound, &found);
  if (!found) return std::nullopt;
  return std::move(bytes).value_or(std::string());
}

std::string ExtensionAfterLastDot(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

enum class Prepared { kOk, kMissing, kNoExpand };

// The bytes a device plays: the file itself when its extension is `own`,
// else what the sound-decoder plug-in of the extension makes of it.
Prepared PrepareDeviceFile(const std::string& name, const std::string& extension, const char* own,
                           const char* pluginOutput, std::string& bytes) {
  if (extension != own) {
    for (const std::string& row : soundSettings.soundPlugins) {
      const size_t bar = row.find('|');
      if (bar == std::string::npos || row.substr(bar + 1) != Lower(extension)) continue;
      auto expand = reinterpret_cast<ExpandProc>(GetPluginProc(row.substr(0, bar).c_str(), kExpandEntry));
      if (!expand) return Prepared::kNoExpand;
      std::string input = name;
      bool temporary = false;
      if (platform::FileExists(name)) input = platform::ResolveExistingFile(name).value_or(name);
      else if (ExtractToTempFile(input) == 1) temporary = true;
      else return Prepared::kMissing;
      const std::string output = std::string(engineRecord.tempDirPath) + pluginOutput;
      expand(input.c_str(), output.c_str());
      if (temporary) RemoveTempCopy(input);
      auto made = ReadSoundFile(output, true);
      RemoveTempCopy(output);
      if (!made) return Prepared::kMissing;
      bytes = std::move(*made);
      return Prepared::kOk;
    }
    return Prepared::kMissing;
  }
  auto read = ReadNamed(name);
  if (!read) return Prepared::kMissing;
  bytes = std::move(*read);
  return Prepared::kOk;
}

bool Skipping() { return inputFlags.skipMode || IsSkipKeyDown(); }

// Runs `call` with the music's fade-out time held at 0, then restores it.
template <typename Call>
void WithoutFadeOut(int32_t& fadeOutMs, Call call) {
  const int32_t held = fadeOutMs;
  fadeOutMs = 0;
  call();
  fadeOutMs = held;
}

// The fade loop shared by the music fades: `start` is the attenuation a
// fade-out starts from or a fade-in goes to. False when quitNow ended it.
template <typename Apply>
bool RunFade(int32_t ms, int32_t start, bool fadeOut, uint32_t minInterval, uint32_t minWait, Apply apply) {
  uint32_t interval = (start >= 100 || ms <= 0) ? 10 : static_cast<uint32_t>(ms / (100 - start));
  interval = std::max(interval, minInterval);
  int32_t level = fadeOut ? start : 100;
  int32_t change = 1;
  do {
    const uint32_t noted = platform::GetTickCount();
    apply(level);
    mainWindow->PumpMessageAfterSleep();
    if (loopState.quitNow) return false;
    const int64_t left = static_cast<int64_t>(noted) + interval - platform::GetTickCount();
    uint32_t wait;
    if (left < static_cast<int64_t>(minWait)) {
      change *= 2;
      interval *= 2;
      wait = minWait;
    } else {
      wait = static_cast<uint32_t>(left);
    }
    platform::Sleep(wait);
    if (loopState.quitNow) return false;
    level += fadeOut ? change : -change;
  } while (fadeOut ? level < 100 : level > start);
  return true;
}

// A device name as the main window keeps it (at most 255 bytes).
void KeepName(char (&field)[256], const std::string& name) {
  const size_t n = name.copy(field, sizeof field - 1);
  field[n] = '\0';
}

// Back to the start and playing; 0 when nothing is open.
int PlayFromStart(platform::music::Playback* playback) {
  if (!playback) return 0;
  playback->Rewind();
  playback->Run();
  return 1;
}

[[noreturn]] void ReportMissing(const std::string& name) { ReportErrorFormat(kCaptionLoadError, kCannotOpen, name.c_str()); }

}  // namespace

// The millibels of the stream and movie volume: 100 is -9999, not silence.
int32_t StreamMillibels(int32_t attenuation) {
  const int32_t a = std::clamp(attenuation, 0, 100);
  return a == 100 ? -9999 : -25 * a;
}

// ---- Background music -------------------------------------------------

void MusicPlayer::ApplyStreamVolume(int32_t attenuation) {
  std::lock_guard guard(streamLock_);
  const int32_t millibels = StreamMillibels(attenuation);
  if (stream_) stream_->SetVolume(millibels);
}

int MusicPlayer::SetBgmVolume(int32_t a) {
  if (applyMovieVolume) applyMovieVolume(a);
  if (soundSettings.oggPlayerLoaded && bgmThroughOgg) {
    bgmVolume = a;
    ogg_player::Volume(kMusicChannel, MillibelsOfAttenuation(std::clamp(a, 0, 100)));
    return 1;
  }
  if (!voiceOnBgmChannel) bgmVolume = a;
  soundChannels.SetChannelVolume(kLoopBgmIntroChannel, std::clamp(a, 0, 100));
  soundChannels.SetChannelVolume(kLoopBgmChannel, std::clamp(a, 0, 100));
  ApplyStreamVolume(a);
  return 1;
}

void MusicPlayer::SetBgmUserVolume(int32_t attenuation) {
  bgmVolume = attenuation;
  SetBgmVolume(attenuation);
  bgmUserVolume = bgmVolume.load();
}

void MusicPlayer::CloseStream() {
  std::unique_ptr<platform::music::Playback> old;
  {
    std::lock_guard guard(streamLock_);
    old = std::move(stream_);
  }
  old.reset();
}

void MusicPlayer::SetBgmFadeIn(int32_t ms) {
  bgmFadeInMs = ms;
  if (!ms) return;
  // The music playing goes round once more at most, then the timer's
  // restart fades it in.
  std::lock_guard guard(streamLock_);
  if (stream_) stream_->EndLoop();
}

void MusicPlayer::FadeInBgm(int32_t target, int32_t ms) {
  if (Skipping()) ms /= 8;
  if (!RunFade(ms, target, false, 0, 1, [&](int32_t level) { SetBgmVolume(level); })) return;
  SetBgmVolume(target);
}

void MusicPlayer::FadeOutBgm(int32_t ms) {
  const int32_t start = bgmVolume;
  if (Skipping()) ms /= 8;
  if (soundSettings.oggPlayerLoaded && bgmThroughOgg) {
    if (ms != 0) {
      bgmFadeOutRunning = 1;
      const bool done = RunFade(ms, start, true, 10, 5, [&](int32_t level) { SetBgmVolume(level); });
      if (!done) return;
    }
    bgmFadeOutRunning = 0;
    directShowBgmActive = 0;
    mainWindow->bgmLoop = 0;
    ogg_player::Close(kMusicChannel);
    soundSettings.oggPlayerChannels[kMusicChannel] = 0;
    bgmThroughOgg = 0;
    mainWindow->bgmFileName[0] = '\0';
    bgmVolume = start;
    return;
  }
  bgmFadeOutRunning = 1;
  if (!RunFade(ms, start, true, 0, 1, [&](int32_t level) { SetBgmVolume(level); })) return;
  // Stopped before the start level comes back, so the end is never a burst.
  bgmFadeOutRunning = 0;
  directShowBgmActive = 0;
  mainWindow->bgmLoop = 0;
  CloseStream();
  SetBgmVolume(start);
  mainWindow->bgmFileName[0] = '\0';
}

int MusicPlayer::StopBgm() {
  bgmLoopFlag2 = 0;
  if (soundSettings.oggPlayerLoaded && bgmThroughOgg) {
    FadeOutBgm(bgmFadeOutMs);
    return 1;
  }
  if (mainWindow->bgmFileName[0] && directShowBgmActive) {
    if (bgmFadeOutMs != 0 && !voiceOnBgmChannel) {
      FadeOutBgm(bgmFadeOutMs);
    } else {
      directShowBgmActive = 0;
      mainWindow->bgmLoop = 0;
      CloseStream();
      mainWindow->bgmFileName[0] = '\0';
    }
  }
  return 1;
}

int MusicPlayer::OpenMusicStream(const std::string& name, bool loop) {
  auto bytes = ReadNamed(name);
  if (!bytes) {
    if (imageLoadSettings.noLoadError) return 0;
    ReportMissing(name);
  }
  auto playback = platform::music::Open(std::move(*bytes), SoundFontPath(), loop);
  std::lock_guard guard(streamLock_);
  // A file nothing can play stays silent and is never restarted.
  stream_ = std::move(playback);
  return 1;
}

int MusicPlayer::PlayBgm(const std::string& name, int loop, double seconds, int useStart) {
  StopBgm();
  bgmIsVoice_ = false;
  mainWindow->bgmLoop = 0;
  if (name.empty()) return 1;
  KeepName(mainWindow->bgmFileName, name);
  const int32_t target = bgmVolume;
  if (OpenInOggPlayer(kMusicChannel, name)) {
    bgmThroughOgg = 1;
    soundSettings.oggPlayerChannels[kMusicChannel] = 1;
    // A fade-in starts from silence, never from full volume.
    SetBgmVolume(bgmFadeInMs ? 100 : target);
    if (useStart) ogg_player::Play2(kMusicChannel, seconds);
    else ogg_player::Play(kMusicChannel, loop != 0);
    if (bgmFadeInMs) {
      FadeInBgm(target, bgmFadeInMs);
      SetBgmVolume(target);
    }
  } else {
    bgmThroughOgg = 0;
    // Looped music goes round inside the stream, its end joined to its start;
    // under a fade-in the timer starts each pass again, which fades in anew.
    if (!OpenMusicStream(name, loop != 0 && !bgmFadeInMs)) return 1;
    directShowBgmActive = 1;
    if (bgmFadeInMs) SetBgmVolume(100);
    else SetBgmVolume(voiceOnBgmChannel ? soundSettings.voiceVolume : target);
    {
      std::lock_guard guard(streamLock_);
      if (stream_) stream_->Run();
    }
    if (bgmFadeInMs) FadeInBgm(target, bgmFadeInMs);
  }
  mainWindow->bgmLoop = loop;
  if (useStart) bgmLoopFlag2 = 1;
  return 1;
}

void MusicPlayer::PlayBgmCommand(const std::string& name, int loop) {
  if (name.empty() || name[0] != '(') {
    PlayBgm(name, loop, 0.0, 0);
    return;
  }
  const size_t close = name.find(')');
  const std::string position = name.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  bgmSavedName = position.substr(0, kSavedNameMax);
  if (close == std::string::npos) return;
  PlayBgm(name.substr(close + 1), 1, std::atof(position.c_str()), 1);
}

void MusicPlayer::PlayVoiceOnBgm(const char* path) {
  voiceOnBgmChannel = 1;
  SetBgmVolume(soundSettings.voiceVolume);
  PlayBgm(path, 0, 0.0, 0);
  bgmIsVoice_ = true;
}

bool MusicPlayer::VoiceOnBgmSounding() {
  if (!bgmIsVoice_) return false;
  bool sounding;
  if (bgmThroughOgg) {
    sounding = ogg_player::IsPlaying(kMusicChannel);
  } else {
    std::lock_guard guard(streamLock_);
    sounding = stream_ && stream_->Playing();
  }
  if (sounding) return true;
  // A voice that has ended leaves nothing to fade.
  bgmIsVoice_ = false;
  WithoutFadeOut(bgmFadeOutMs, [&] { StopBgm(); });
  return false;
}

// ---- loopbgm ------------------------------------------------------------

int MusicPlayer::PlayLoopBgm(const std::string& intro, const std::string& loopFile) {
  StopLoopBgm();
  if (intro.empty()) return 1;
  loopBgmIntroName = intro;
  loopBgmLoopName = loopFile;
  for (const std::string* name : {&intro, &loopFile}) {
    ArchiveEntryLocation found;
    if (platform::FileExists(*name) || FindArchiveEntry(*name, &found) >= 0) continue;
    if (imageLoadSettings.noLoadError) return 1;
    ReportMissing(*name);
  }
  // The channels decode the whole file, so an extracted copy is not kept.
  auto load = [](int channel, const std::string& name) {
    if (platform::FileExists(name)) {
      soundChannels.LoadChannelFromFile(channel, name.c_str(), false);
      return;
    }
    std::string path = name;
    if (ExtractToTempFile(path) != 1) return;
    soundChannels.LoadChannelFromFile(channel, path.c_str(), true);
    RemoveTempCopy(path);
  };
  // Loaded unlocked: with loopBgmState at 0 the hand-over leaves both
  // channels alone, and the lock is never held across a decode.
  load(kLoopBgmIntroChannel, intro);
  load(kLoopBgmChannel, loopFile);
  std::lock_guard guard(soundLock);
  soundChannels.SetChannelVolume(kLoopBgmIntroChannel, std::clamp<int32_t>(bgmVolume, 0, 100));
  soundChannels.SetChannelVolume(kLoopBgmChannel, std::clamp<int32_t>(bgmVolume, 0, 100));
  soundChannels.PlayChannel(kLoopBgmIntroChannel, 0);
  loopBgmState = 1;
  WakeSoundThread();
  return 1;
}

void MusicPlayer::StopLoopBgmNow() {
  std::lock_guard guard(soundLock);
  loopBgmState = 0;
  soundChannels.StopChannel(kLoopBgmChannel);
  soundChannels.StopChannel(kLoopBgmIntroChannel);
  loopBgmIntroName.clear();
}

int MusicPlayer::StopLoopBgm() {
  if (loopBgmIntroName.empty()) return 1;
  if (bgmFadeOutMs != 0) FadeOutLoopBgm(bgmFadeOutMs);
  else StopLoopBgmNow();
  return 1;
}

void MusicPlayer::FadeOutLoopBgm(int32_t ms) {
  const int32_t start = bgmVolume;
  if (Skipping()) ms /= 8;
  // The lock is taken per step, never across the fade's sleeps: the sound
  // thread may hand over meanwhile, so both parts follow the fade and the
  // loop never starts above its level.
  RunFade(ms, start, true, 0, 1, [&](int32_t level) {
    std::lock_guard guard(soundLock);
    soundChannels.SetChannelVolume(kLoopBgmIntroChannel, level);
    soundChannels.SetChannelVolume(kLoopBgmChannel, level);
  });
  // Both stopped before the start level is stored again.
  std::lock_guard guard(soundLock);
  StopLoopBgmNow();
  soundChannels.SetChannelVolume(kLoopBgmIntroChannel, std::clamp(start, 0, 100));
  soundChannels.SetChannelVolume(kLoopBgmChannel, std::clamp(start, 0, 100));
}

// ---- The sound thread's duties -------------------------------------------

bool MusicPlayer::DuckStep(uint32_t now) {
  if (!bgmDuckOn || movieActive || loopState.quitNow) return false;
  if (bgmFadeOutRunning) return true;
  const int32_t user = 100 - bgmUserVolume;
  const int32_t half = user / 2;
  const int32_t quarter = user / 4;
  const int32_t level = 100 - bgmVolume;
  if (static_cast<int32_t>(now - 8 - duckStepTime_) <= 0) return true;
  if (soundChannels.IsOneShotChannelPlaying(kVoiceChannel)) {
    if (level > half) {
      int32_t a = bgmVolume + 2;
      if (100 - a < quarter) a = 100 - half;
      bgmVolume = a;
      SetBgmVolume(a);
      duckStepTime_ = now;
    }
  } else if (bgmVolume != bgmUserVolume) {
    const int32_t a = std::max<int32_t>(bgmVolume - 2, bgmUserVolume);
    bgmVolume = a;
    SetBgmVolume(a);
    duckStepTime_ = now;
  }
  return true;
}

bool MusicPlayer::SoundThreadHasWork() const {
  return (bgmDuckOn && !movieActive && !loopState.quitNow) || loopBgmState == 1;
}

bool MusicPlayer::HandOverLoopBgm() {
  if (loopBgmState != 1) return false;
  std::lock_guard guard(soundLock);
  if (loopBgmState != 1) return true;
  if (soundChannels.initialised && soundChannels.playing[kLoopBgmIntroChannel] &&
      !soundChannels.loop[kLoopBgmIntroChannel]) {
    if (!soundChannels.PollChannelEnd(kLoopBgmIntroChannel)) return true;
    soundChannels.StopChannel(kLoopBgmIntroChannel);
  }
  // A failed start is reported on the window thread, at its next timer tick.
  if (const char* error = soundChannels.StartChannel(kLoopBgmChannel, 1)) threadError_ = error;
  loopBgmState = 2;
  return true;
}

// ---- Waveaudio ------------------------------------------------------------

int MusicPlayer::StopMciWave() {
  mainWindow->waveState.loop = 0;
  wave_.reset();
  return 1;
}

int MusicPlayer::StopMciWaveFile() {
  StopMciWave();
  mainWindow->waveFileName[0] = '\0';
  return 1;
}

int MusicPlayer::IsWavePlaying() {
  // A device with nothing open answers no status: counted as playing, so
  // the timer never replays what was stopped.
  if (!wave_) return 1;
  return wave_->Playing() ? 1 : 0;
}

int MusicPlayer::IsOneShotWavePlaying() {
  if (mainWindow->waveState.loop || !wave_) return 0;
  return IsWavePlaying();
}

int MusicPlayer::PlayWaveFromStart() {
  PlayFromStart(wave_.get());
  return 1;
}

int MusicPlayer::PlayWaveMci(const std::string& name, int loop) {
  StopMciWaveFile();
  if (name.empty() || !soundSettings.soundEnabled || (inputFlags.skipMode && !soundSettings.waveDemoMode)) return 1;
  std::string bytes;
  switch (PrepareDeviceFile(name, Lower(ExtensionAfterLastDot(name)), "wav", "Ombrtmp.wav", bytes)) {
    case Prepared::kNoExpand: return 0;
    case Prepared::kMissing:
      if (imageLoadSettings.noLoadError) return 1;
      ReportMissing(name);
    case Prepared::kOk: break;
  }
  mainWindow->waveLoop = loop;
  KeepName(mainWindow->waveFileName, name);
  mainWindow->waveState.loop = loop ? 1 : 0;
  wave_ = platform::music::OpenStream(std::move(bytes), loop != 0);
  if (wave_) wave_->Run();
  return 1;
}

// ---- MIDI -----------------------------------------------------------------

int MusicPlayer::StopMidi() {
  midi_.reset();
  mainWindow->midiFileName[0] = '\0';
  return 1;
}

int MusicPlayer::RestartMidi() { return PlayFromStart(midi_.get()); }

int MusicPlayer::PlayMidiFile(const std::string& name, int loop) {
  StopMidi();
  mainWindow->midiLoop = 0;
  if (name.empty()) return 1;
  KeepName(mainWindow->midiFileName, name);
  // The extension of the name itself, case as written.
  const std::string base = name.substr(name.find_last_of("\\/") + 1);
  std::string bytes;
  switch (PrepareDeviceFile(name, ExtensionAfterLastDot(base), "mid", "Ombrtmp.mid", bytes)) {
    case Prepared::kNoExpand: return 0;
    case Prepared::kMissing:
      if (imageLoadSettings.noLoadError) return 1;
      ReportMissing(name);
    case Prepared::kOk: break;
  }
  midi_ = platform::music::OpenMidi(std::move(bytes), SoundFontPath(), loop != 0);
  if (!midi_) return 0;
  mainWindow->midiLoop = loop;
  return RestartMidi();
}

// ---- Virtual CD -------------------------------------------------------------

namespace {

// "cd\trackNN.ext" for the first extension that exists, else empty.
std::string TrackFile(int track) {
  char stem[32];
  std::snprintf(stem, sizeof stem, "cd\\track%02d.", track);
  for (const char* extension : kCdExtensions) {
    const std::string name = std::string(stem) + extension;
    if (platform::FileExists(name)) return name;
  }
  return {};
}

}  // namespace

int32_t MusicPlayer::CurrentCdTrack() const { return mainWindow->cdTrack; }

void MusicPlayer::ApplyCdVolume() {
  if (!cd_) return;
  const double gain = static_cast<double>(cdVolume) / kCdVolumeMax;
  const int32_t millibels =
      gain <= 0 ? -10000 : std::max<int32_t>(-10000, static_cast<int32_t>(std::lround(2000.0 * std::log10(gain))));
  cd_->SetVolume(millibels);
}

void MusicPlayer::SetCdMixerVolume(int32_t value) {
  cdVolume = std::clamp(value, 0, kCdVolumeMax);
  ApplyCdVolume();
}

void MusicPlayer::StopCdDevice() {
  if (!cdAudioEnabled) return;
  cdPlaying_ = 0;
  cd_.reset();
}

void MusicPlayer::CloseCdDevice() {
  StopCdDevice();
  cdTrackCount_ = -1;  // the disc is looked at again when next played
}

int MusicPlayer::IsCdPlaying() {
  if (!cdAudioEnabled || !cdPlaying_) return 0;
  return cd_ && cd_->Playing() ? 1 : 0;
}

int MusicPlayer::PlayCdTrack(int32_t track, int loop) {
  if (track == 0) return StopCd();
  if (track == mainWindow->cdTrack && IsCdPlaying()) return 1;
  StopCd();
  mainWindow->cdTrack = track;
  mainWindow->cdLoop = loop;
  if (!cdAudioEnabled) return 1;
  if (track < 0) ReportError(kCdPlayErrorCaption, kCdTrackOutOfRange);
  if (cdTrackCount_ < 0) {
    cdTrackCount_ = 0;
    for (int n = kMaxCdTracks; n >= 1; --n)
      if (!TrackFile(n).empty()) {
        cdTrackCount_ = n;
        break;
      }
  }
  StopCdDevice();
  // No disc, or one holding only its data track: nothing plays.
  if (cdTrackCount_ <= 1) return 1;
  const std::string file = TrackFile(std::min(track, cdTrackCount_));
  auto bytes = file.empty() ? std::nullopt : ReadSoundFile(file, false);
  cd_ = bytes ? platform::music::OpenStream(std::move(*bytes)) : nullptr;
  cdPlaying_ = 1;
  if (cd_) {
    ApplyCdVolume();
    cd_->Run();
  }
  return 1;
}

int MusicPlayer::StopCd() {
  if (mainWindow->cdTrack == -1) return 1;
  if (cdFadeOutMs > 0 && !engineRecord.cdFadeOff) {
    FadeOutCd(cdFadeOutMs);
  } else {
    StopCdDevice();
    mainWindow->cdTrack = -1;
  }
  return 1;
}

void MusicPlayer::FadeOutCd(int32_t ms) {
  mainWindow->cdTrack = -1;
  if (!cdAudioEnabled) {
    StopCdDevice();
    return;
  }
  const int32_t start = GetCdMixerVolume();
  const uint32_t step = static_cast<uint32_t>(std::max(ms, 0) / 100);
  // No messages meanwhile: the window waits for the fade.
  for (int k = 99; k >= 1; --k) {
    const uint32_t noted = platform::GetTickCount();
    SetCdMixerVolume(start * k / 100);
    const uint32_t spent = platform::GetTickCount() - noted;
    platform::Sleep(std::max<uint32_t>(1, step > spent ? step - spent : 0));
  }
  StopCdDevice();
  platform::Sleep(kCdRestorePauseMs);
  SetCdMixerVolume(start);
}

void MusicPlayer::CdNotify(uintptr_t flags, intptr_t) {
  if (flags != kNotifySuccessful || !mainWindow->cdLoop || mainWindow->cdTrack == -1) return;
  const int32_t track = mainWindow->cdTrack;
  mainWindow->cdTrack = 9999;
  const int32_t heldFade = cdFadeOutMs;
  cdFadeOutMs = 0;
  PlayCdTrack(track, 1);
  cdFadeOutMs = heldFade;
}

// ---- Timer and shutdown -------------------------------------------------------

void MusicPlayer::ServiceTimer() {
  if (!mainWindow) return;
  if (const char* error = threadError_.exchange(nullptr)) ReportError(error, error);
  // The CD: its end reaches the window as the device's completion notice.
  if (cdPlaying_ && cd_ && cd_->Poll() != platform::music::Completion::kRunning) {
    cdPlaying_ = 0;
    platform::PostMessage(mainWindow->window, platform::MM_MCINOTIFY, kNotifySuccessful, kCdDeviceId);
  }
  if (mainWindow->cdLoop && mainWindow->cdTrack != -1 && !IsCdPlaying() && cdTrackCount_ > 1) {
    if (++cdIdleTicks_ > kCdTickLimit) {
      cdIdleTicks_ = 0;
      CdNotify(kNotifySuccessful, kCdDeviceId);
    }
  }
  if (mainWindow->midiLoop && midi_ && midi_->Poll() == platform::music::Completion::kCompleted) RestartMidi();
  // Only music that really ended comes round again; a failed file stays silent.
  if (mainWindow->bgmLoop && !bgmThroughOgg && directShowBgmActive && !bgmFadeOutRunning) {
    bool completed;
    {
      std::lock_guard guard(streamLock_);
      completed = stream_ && stream_->Poll() == platform::music::Completion::kCompleted;
    }
    if (completed) {
      const std::string name = mainWindow->bgmFileName;
      WithoutFadeOut(bgmFadeOutMs, [&] { PlayBgm(name, 1, 0.0, 0); });
    }
  }
  if (mainWindow->waveState.loop == 1 && wave_ && !IsWavePlaying()) PlayWaveFromStart();
}

// The steps of ServiceTimer, each asking only whether it would act now:
// music still sounding needs no tick, since a stream that reaches its end
// wakes the window thread (see OpenStream) and the resting timer, overdue
// by then, fires at once.
bool MusicPlayer::TimerIdle() {
  if (!mainWindow) return true;
  if (threadError_.load() || loopBgmState == 1) return false;
  if (cdPlaying_ && cd_ && cd_->Poll() != platform::music::Completion::kRunning) return false;
  // The wait for the next track counts ticks.
  if (mainWindow->cdLoop && mainWindow->cdTrack != -1 && cdTrackCount_ > 1 && !IsCdPlaying()) return false;
  if (mainWindow->midiLoop && midi_ && midi_->Poll() == platform::music::Completion::kCompleted) return false;
  if (mainWindow->bgmLoop && !bgmThroughOgg && directShowBgmActive) {
    std::lock_guard guard(streamLock_);
    if (stream_ && stream_->Poll() == platform::music::Completion::kCompleted) return false;
  }
  return !(mainWindow->waveState.loop == 1 && wave_ && !IsWavePlaying());
}

void MusicPlayer::Shutdown() {
  CloseStream();
  wave_.reset();
  midi_.reset();
  cd_.reset();
  cdPlaying_ = 0;
}
