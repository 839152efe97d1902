// Storage of the sound settings; the start values of a fresh process.
#include "media/sound_settings.h"

int32_t voiceVolume = 0;
int32_t seVolume = 0;
int32_t soundEnabled = 1;
int32_t noDirectVoice = 0;
int32_t waveDemoMode = 0;
int32_t oggPlayerLoaded = 0;
int32_t oggDecoderLoaded = 1;
uint8_t oggPlayerChannels[kSoundChannelCount] = {};
