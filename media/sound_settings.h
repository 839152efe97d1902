// The sound state the script sets and the channel set reads: volumes as
// attenuations, the switches of the loaders, the sound-decoder plug-in rows.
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

// Attenuations: 0 full volume .. 100 silent (script volume v gives 100 - v).
extern int32_t voiceVolume;
extern int32_t seVolume;
extern int32_t soundEnabled;    // the menu's sound switch
extern int32_t noDirectVoice;   // nodv
extern int32_t waveDemoMode;    // mode_wave_demo
// soundpressplgin rows "dll|ext", lower-cased, in script order.
extern std::vector<std::string> soundPlugins;

// The decoder libraries, both built in: the playback library (whole channels
// played by the Ogg player) is used; with this 0 Ogg files are decoded whole
// into the channels instead.
inline constexpr bool kOggPlaybackLibraryUsed = true;
extern int32_t oggPlayerLoaded;
extern int32_t oggDecoderLoaded;
// 1 while the Ogg player holds that channel's sound.
extern uint8_t oggPlayerChannels[kSoundChannelCount];

// The volume rule: 100 is silence (-10000), else -25 per step of attenuation.
inline int32_t MillibelsOfAttenuation(int32_t attenuation) {
  return attenuation == 100 ? -10000 : -25 * attenuation;
}

inline bool IsSoundChannel(int32_t channel) { return channel >= 0 && channel < kSoundChannelCount; }
