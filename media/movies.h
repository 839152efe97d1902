// Movies over the game screen: the avi player, the mpegplay player and the
// movie command with its background, looping and stop forms. One movie plays
// at a time; starting one ends any other first.
#pragma once

#include <cstdint>
#include <string>

// Plays the file in 640x480 (a 640-wide screen) or 800x600 at (0, 0) until it
// ends or, when clickable, a click. A file that cannot be opened ends the run
// with "AVI Error 1". Returns 1.
int PlayAviMci(const std::string& name, int clickable);
// Plays the file over the whole screen until it ends, a click (when
// clickable), a reset request or the window's end. 1 when played or skipped
// (a missing file under noloaderror), 0 when it cannot be played.
int PlayVideoDirectShow(const std::string& name, int clickable);
// The movie command: reads its operands at the script cursor.
void ExecMovieCommand();

// The music volume reaches the movie's sound through this: whoever changes
// the music attenuation (0 full .. 100 silent) calls it, on the window
// thread. -9999 mB at 100, else -25 mB a step; it starts at 0 (full).
void SetMovieVolume(int32_t attenuation);

// The window's hooks: full-screen switching pauses and hides the movie, then
// shows and runs it; the window's end releases it.
void PauseMovie();
void ResumeMovie();
void ReleaseMovie();
// The avi player's share of stopping all sound: the avi movie ends.
void StopAviMovie();
// On every tick of the playback timer: a background movie draws its due
// frames, and a looping one goes back to its start when it ends.
void ServiceMovieTimer();
// True while no background movie plays: the timer has nothing to do here.
bool MovieTimerIdle();
