// Ogg files on arbitrary bytes through both Ogg roads: the whole-file decode
// into a channel buffer and the player's decode; neither may crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/ogg_whole_decode.h"
#include "media/sample_decoding.h"
#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = platform::audio::OpenOutput();
  if (!ready) return 0;
  const std::string file(reinterpret_cast<const char*>(data), size);
  if (auto decoded = DecodeOggWhole(file)) {
    if (decoded->pcm.size() % decoded->format.BytesPerFrame() != 0) __builtin_trap();
  }
  platform::audio::Buffer* buffer = DecodeSoundFile(file, true);
  if (!buffer) return 0;
  platform::audio::Play(buffer, false);
  std::vector<int16_t> out(2 * 1024);
  platform::audio::MixOutput(out.data(), 1024);
  platform::audio::ReleaseBuffer(buffer);
  return 0;
}
