// The sound state the script sets and the channel set reads: volumes as
// attenuations, the switches of the loaders, the sound-decoder plug-in rows,
// the synthesiser's SoundFont.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kSoundChannelCount = 200;
inline constexpr int kVoiceChannel = 0;
inline constexpr int kSystemSoundChannel = 10;  // interface sounds
inline constexpr int kLastReapedChannel = 196;
inline constexpr int kLastEffectChannel = 197;
inline constexpr int kLoopBgmIntroChannel = 198;
inline constexpr int kLoopBgmChannel = 199;
inline constexpr int kMaxSoundPlugins = 50;

// The decoder libraries, both built in: the playback library (whole channels
// played by the Ogg player) is used; with this 0 Ogg files are decoded whole
// into the channels instead.
inline constexpr bool kOggPlaybackLibraryUsed = true;

struct SoundSettings {
  // Attenuations: 0 full volume .. 100 silent (script volume v gives 100 - v).
  int32_t voiceVolume = 0;
  int32_t seVolume = 0;
  int32_t soundEnabled = 1;   // the menu's sound switch
  int32_t noDirectVoice = 0;  // nodv
  int32_t waveDemoMode = 0;   // mode_wave_demo
  // soundpressplgin rows "dll|ext", lower-cased, in script order; emptied at
  // every full start.
  std::vector<std::string> soundPlugins;
  int32_t oggPlayerLoaded = 0;
  int32_t oggDecoderLoaded = 1;
  // 1 while the Ogg player holds that channel's sound.
  uint8_t oggPlayerChannels[kSoundChannelCount] = {};
  // The channel's sound is the Ogg player's, not the channel set's.
  bool OggPlayerHolds(int channel) const { return oggPlayerLoaded && oggPlayerChannels[channel]; }
  // The SoundFont of the MIDI synthesiser unless OMBREL_SOUNDFONT names one:
  // the General MIDI font of the system.
  std::string soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
};

extern SoundSettings soundSettings;

// The volume rule: 100 is silence (-10000), else -25 per step of attenuation.
inline int32_t MillibelsOfAttenuation(int32_t attenuation) {
  return attenuation == 100 ? -10000 : -25 * attenuation;
}

inline bool IsSoundChannel(int32_t channel) { return channel >= 0 && channel < kSoundChannelCount; }
