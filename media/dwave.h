// The dwave family over both back ends: a sound goes to the Ogg player when
// it can take the file, else it is loaded into the channel (extracted from
// the archives or expanded by a sound-decoder plug-in on the way).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Channels outside 0..199 are refused (a line on stderr), never indexed.
bool ValidChannel(int channel);
// Opens the sound in the Ogg player when it is loaded: a file on disk, else
// an archive member through a temporary copy; false when it cannot.
bool OpenInOggPlayer(int channel, const std::string& name);
int PlayDwave(int channel, const std::string& name, int loop);
int LoadDwave(int channel, const std::string& name);
int PlayLoadedChannel(int channel, int loop);
int StopDwave(int channel);
// Interface sounds: channel 10, or the waveaudio device before the channels
// are initialised.
void PlaySystemSound(const std::string& name, int loop);
// An interface sound the script may have left unset: once, when named.
void PlaySystemSoundIfSet(std::string_view name);
// The voice shorthand "dv": channel 0, once.
void PlayVoiceDwave(const char* path);
// 1 while a voice line sounds on any of its routes: channel 0 or the Ogg
// player's slot 0 ("dv"), the waveaudio device ("v"), the music player
// ("mv"). The click and button waits ask this.
int IsVoicePlaying();
// soundpressplgin: one "dll|ext" row, lower-cased; the 51st ends the run.
void AddSoundPluginRow(const std::string& row);
