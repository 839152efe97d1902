// An Ogg Vorbis file as an audio buffer, for the channels' decoder library
// and the Ogg player: short sounds decoded whole, long ones (music) streamed
// as they play, so that no music change waits for a whole decode.
#pragma once

#include <string>

#include "platform/audio.h"

// Null when the bytes are no Ogg Vorbis stream of 1 or 2 channels, or hold
// no sound and `atLeastOneSecond` is not asked for (the buffer is then one
// second long at least, its tail silent).
platform::audio::Buffer* LoadOggBuffer(std::string bytes, bool atLeastOneSecond);
