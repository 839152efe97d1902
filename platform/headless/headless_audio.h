// The headless audio output: the mixer is pulled on the virtual clock, frame
// by frame as the clock advances, and optionally written to a WAVE file.
#pragma once

#include <cstdint>
#include <string>

namespace platform::headless {

// `outPath` (empty: none) receives everything mixed from the start of the run
// to its exit as 44100 Hz 16-bit stereo WAVE, sample 0 at the run's start.
// With `deviceFails` the output cannot be opened (every load then fails).
void ConfigureAudio(const std::string& outPath, bool deviceFails, uint64_t clockStartMicros);
// Called by the clock whenever it moves: mixes up to `nowMicros`.
void AudioClockAdvanced(uint64_t nowMicros);

}  // namespace platform::headless
