// WAVE files on arbitrary bytes: the chunk search, the size checks and the
// FFmpeg conversion of every format tag must refuse or load, never crash;
// whatever loads is mixed for a moment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/sample_decoding.h"
#include "media/wave_parser.h"
#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = platform::audio::OpenOutput();
  if (!ready) return 0;
  const std::string file(reinterpret_cast<const char*>(data), size);
  const auto layout = ParseWaveLayout(file);
  // Large declared sizes are legal; they only cost time here.
  if (!layout || layout->dataSize > (1u << 20)) return 0;
  platform::audio::Buffer* buffer = DecodeSoundFile(file, false);
  if (!buffer) return 0;
  platform::audio::Play(buffer, true);
  std::vector<int16_t> out(2 * 1024);
  platform::audio::MixOutput(out.data(), 1024);
  platform::audio::ReleaseBuffer(buffer);
  return 0;
}
