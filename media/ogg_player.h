// The built-in Ogg playback library: 200 player slots, separate from the
// sound channels, each holding one Ogg Vorbis sound played once, looped from
// its start, or looped from a start position in seconds.
#pragma once

#include <cstdint>
#include <string>

namespace ogg_player {

void Initialize();
// Every slot is emptied; later calls are harmless no-ops until Initialize.
void Finalize();
// Opens the file (a script name, or a host path when `hostPath`) in the slot;
// false when the player is not initialised or the file is no Ogg Vorbis.
bool Open(int channel, const std::string& path, bool hostPath);
void Close(int channel);
void Play(int channel, bool loop);
// Plays from `seconds` in, looping back to that place at every end.
void Play2(int channel, double seconds);
bool IsPlaying(int channel);
void Volume(int channel, int32_t millibels);

}  // namespace ogg_player
