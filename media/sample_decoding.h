// A whole sound file's bytes made into an audio buffer: Ogg Vorbis decoded
// whole or streamed when long, WAVE in its own PCM format or converted to
// 16-bit PCM.
#pragma once

#include <string>

#include "platform/audio.h"

// Null when the file cannot be played (the load fails).
platform::audio::Buffer* DecodeSoundFile(std::string file, bool ogg);
