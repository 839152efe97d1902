// The music stream opener on arbitrary bytes: probed as MIDI or by FFmpeg
// and decoded for a second, once and looped; a file nothing can play is
// refused, never a crash, and a looped one of a few samples is no hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/music.h"
#include "platform/music_playback.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  for (const bool loop : {false, true}) {
    const long frames = platform::music::DecodeForTest(file, 1.0, SoundFontPath(), loop);
    if (frames < -1) __builtin_trap();
  }
  return 0;
}
