// What each backend supplies to the audio layer: the output device the mixer
// feeds (the SDL callback, or the headless pull on the virtual clock).
#pragma once

namespace platform::audio_device {

// Opens the device and starts pulling MixOutput; false when it cannot.
bool Open();
void Close();
// Brings the mixer up to the present before the engine changes or reads a
// buffer: the headless backend mixes up to the virtual clock here, so every
// change lands on the exact output frame of its virtual time.
void Sync();
// Something was given to the mixer to play: a device resting for silence
// opens again, so the sound starts within a period. Called without the
// mixer's lock.
void Resume();
// True when the output is pulled on demand rather than by a real-time
// device (headless): a stream then waits for its decoder instead of
// playing silence while the decoder catches up.
bool PullsOnDemand();

}  // namespace platform::audio_device
