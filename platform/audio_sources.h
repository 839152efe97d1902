// Sources the mixer pulls beside its buffers: music streams fed by decoder
// threads and the MIDI synthesiser, each producing 44100 Hz stereo itself.
#pragma once

#include <cstddef>

namespace platform::audio {

class MixSource {
 public:
  virtual ~MixSource() = default;
  // Adds the next `frames` interleaved stereo frames (16-bit scale) into
  // `accumulator`; false when the source has ended (the mixer then drops
  // it). Called with the mixer's lock held: it must not call the mixer.
  virtual bool MixInto(float* accumulator, size_t frames) = 0;
};

// While listed, the source is pulled on every period. Removal waits for a
// period in progress, so the source may be destroyed right after.
void AddSource(MixSource* source);
void RemoveSource(MixSource* source);

}  // namespace platform::audio
