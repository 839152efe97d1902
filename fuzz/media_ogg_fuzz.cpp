// Ogg files on arbitrary bytes through the Ogg roads: the whole-file decode
// and a channel buffer, streamed when the stream claims to be long, played
// once and looped across its end (a seek back in damaged data); none may
// crash or hang.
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
  platform::audio::Stop(buffer);
  platform::audio::SetLoopStart(buffer, 100);
  platform::audio::SetPosition(buffer, 0xFFFFFFFFu);  // at the end: on from the loop start
  platform::audio::Play(buffer, true);
  platform::audio::MixOutput(out.data(), 1024);
  platform::audio::ReleaseBuffer(buffer);
  return 0;
}
