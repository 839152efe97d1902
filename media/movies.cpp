// The movie players of the engine over platform::movie::MoviePlayer: the
// file is found on disk or copied out of an archive, played in its rectangle
// while the loops below pump the window's messages, and let go with its copy.
#include "media/movies.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "archive/extraction.h"
#include "archive/temp_copy.h"
#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/image_load_settings.h"
#include "graphics/texts.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/script_buffer.h"
#include "media/music.h"
#include "media/texts.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/movie_player.h"

int32_t movieLoop = 0;

namespace {

using platform::movie::Event;
using platform::movie::MoviePlayer;

constexpr const char* kCannotOpen = kCannotOpenFile;
constexpr const char* kAviOpenCaption = "AVI Error 1";
constexpr uint32_t kAviStatusPauseMs = 50;
constexpr uint32_t kEventWaitMs = 10;
constexpr uint32_t kLoopPauseMs = 2;
// Sleeps inside the loops are cut into slices of this length so that the
// picture keeps being drawn while the loop waits.
constexpr uint32_t kServiceSliceMs = 5;

// A movie file as the player opens it: the script's name of a file on disk,
// or the host path of a temporary copy of an archive member to remove
// afterwards.
struct MovieFile {
  std::string name;
  std::string path;
  bool temporary = false;

  // The file opened for reading (null when it cannot be).
  FILE* Open() const { return temporary ? std::fopen(path.c_str(), "rb") : platform::OpenFile(name, "rb"); }
  void Remove() {
    if (temporary) RemoveTempCopy(path);
    temporary = false;
  }
};

struct ActiveMovie {
  std::unique_ptr<MoviePlayer> player;
  MovieFile file;

  explicit operator bool() const { return player != nullptr; }
  void Release() {
    if (player) {
      player->Stop();
      player->Hide();
    }
    player.reset();
    file.Remove();
  }
};

// The movie of mpegplay and movie, and the one of avi.
ActiveMovie movie;
ActiveMovie aviMovie;
int32_t movieAttenuation = 0;

// Finds the file: a name on disk is used where it is, else it is copied out
// of the archives. A file in neither ends the run, or under noloaderror gives
// false quietly.
bool ResolveMovieFile(const std::string& name, MovieFile* file) {
  if (platform::FileExists(name)) {
    file->name = name;
    return true;
  }
  std::string copy = name;
  if (ExtractToTempFile(copy) == 1) {
    file->path = copy;
    file->temporary = true;
    return true;
  }
  if (!noLoadError) ReportErrorFormat(kCaptionLoadError, kCannotOpen, name.c_str());
  return false;
}

// Ends whichever movie plays, so a new one never orphans it.
void StopEveryMovie() {
  ReleaseMovie();
  StopAviMovie();
}

// Sleeps `ms` of the engine's clock while the movie keeps drawing.
void SleepServicing(ActiveMovie& active, uint32_t ms) {
  while (ms > 0 && active) {
    const uint32_t slice = std::min(ms, kServiceSliceMs);
    platform::Sleep(slice);
    ms -= slice;
    if (active) active.player->Service();
  }
}

bool WindowGoing() { return quitNow != 0; }

enum class LoopEnd { kClick, kEvent, kGone };

// The wait of mpegplay and movie: one message (or 5 ms), then the end
// checks, then the player's events.
LoopEnd WaitForMovieEnd(int clickable) {
  for (;;) {
    mainWindow->PumpMessageOrSleep();
    if (!movie || WindowGoing() || resetRequested) return LoopEnd::kGone;
    if (clickable && inputFlags.leftClicked) return LoopEnd::kClick;
    if (movie.player->GetEvent(kEventWaitMs) != Event::kNone) return LoopEnd::kEvent;
    SleepServicing(movie, kLoopPauseMs);
  }
}

// Opens the resolved file into `movie` at the rectangle and starts it with
// the music volume; false (the copy removed) when it cannot play.
bool StartMovie(MovieFile file, int x, int y, int width, int height) {
  std::string error;
  std::unique_ptr<MoviePlayer> player = MoviePlayer::Open(file.Open(), &error);
  if (!player) {
    file.Remove();
    return false;
  }
  movie.player = std::move(player);
  movie.file = file;
  movie.player->SetWindow(mainWindow->window, x, y, width, height);
  musicPlayer.applyMovieVolume = SetMovieVolume;
  movieAttenuation = musicPlayer.BgmVolume();
  movie.player->SetVolume(StreamMillibels(movieAttenuation));
  movie.player->Run();
  pluginPaintBusy = 1;
  inputFlags.directShowMovieActive = 1;
  musicPlayer.movieActive = 1;
  return true;
}

}  // namespace

void ReleaseMovie() {
  if (!movie) return;
  movie.Release();
  inputFlags.directShowMovieActive = 0;
  musicPlayer.movieActive = 0;
  WakeSoundThread();
  pluginPaintBusy = 0;
  inputFlags.movieAsync = 0;
}

void StopAviMovie() {
  if (!aviMovie) return;
  aviMovie.Release();
  pluginPaintBusy = 0;
}

void PauseMovie() {
  if (!movie) return;
  movie.player->Pause();
  movie.player->Hide();
}

void ResumeMovie() {
  if (!movie) return;
  movie.player->Show();
  movie.player->Run();
}

void SetMovieVolume(int32_t attenuation) {
  movieAttenuation = attenuation;
  if (movie) movie.player->SetVolume(StreamMillibels(movieAttenuation));
}

void ServiceMovieTimer() {
  if (!movie || !inputFlags.movieAsync) return;
  const Event event = movie.player->GetEvent(0);
  if (movieLoop && event != Event::kNone) movie.player->SeekTo0();
}

bool MovieTimerIdle() { return !movie || !inputFlags.movieAsync; }

int PlayAviMci(const std::string& name, int clickable) {
  StopEveryMovie();
  MovieFile file;
  if (!ResolveMovieFile(name, &file)) return 1;
  std::string error;
  std::unique_ptr<MoviePlayer> player = MoviePlayer::Open(file.Open(), &error);
  if (!player) {
    file.Remove();
    ReportError(kAviOpenCaption, error.c_str());
  }
  aviMovie.player = std::move(player);
  aviMovie.file = file;
  if (screenWidth == 640) aviMovie.player->SetWindow(mainWindow->window, 0, 0, 640, 480);
  else aviMovie.player->SetWindow(mainWindow->window, 0, 0, 800, 600);
  pluginPaintBusy = 1;
  aviMovie.player->Run();
  // The device's status is asked every 50 ms; the movie ends when it says
  // stopped, when the query fails, on a click when clickable, and when the
  // movie was taken away (all sound stopped, the window going).
  for (;;) {
    mainWindow->PumpMessageOrSleep();
    if (!aviMovie || WindowGoing()) break;
    if (clickable && inputFlags.leftClicked) break;
    if (aviMovie.player->GetEvent(0) != Event::kNone) break;
    SleepServicing(aviMovie, kAviStatusPauseMs);
  }
  StopAviMovie();
  return 1;
}

int PlayVideoDirectShow(const std::string& name, int clickable) {
  StopEveryMovie();
  MovieFile file;
  if (!ResolveMovieFile(name, &file)) return 1;
  if (!StartMovie(file, 0, 0, screenWidth, screenHeight)) return 0;
  WaitForMovieEnd(clickable);
  ReleaseMovie();
  return 1;
}

void ExecMovieCommand() {
  if ((SkipBlanks() | 0x20) == 's') {
    char word[256];
    ReadCommandName(word);
    if (!inputFlags.directShowMovieActive) return;
    if (std::string_view(word) != "stop") ReportError(kCaptionError, kMovieStopWordWrong);
    ReleaseMovie();
    return;
  }
  movieLoop = 0;
  inputFlags.movieAsync = 0;
  std::string name;
  ReadStringExpr(name);
  int32_t x = 0, y = 0, width = screenWidth, height = screenHeight;
  int clickable = 0;
  MovieFile file;
  const bool found = ResolveMovieFile(name, &file);
  int32_t loop = 0, async = 0;
  while (SkipBlanks() == ',') {
    ++scriptPos;
    SkipBlanks();
    char word[256];
    ReadCommandName(word);
    const std::string_view option(word);
    if (option == "position" || option == "pos") {
      int32_t* const targets[] = {&x, &y, &width, &height};
      for (int32_t* target : targets) {
        ExpectComma();
        *target = EvalNumExpr();
      }
    } else if (option == "click") {
      clickable = 1;
    } else if (option == "loop") {
      loop = 1;
    } else if (option == "async") {
      async = 1;
    } else {
      file.Remove();
      ReportError(kCaptionError, kMovieOptionWrong);
    }
  }
  if (!found) return;
  StopEveryMovie();
  movieLoop = loop;
  inputFlags.movieAsync = async;
  if (!StartMovie(file, x, y, width, height)) {
    movieLoop = inputFlags.movieAsync = 0;
    return;
  }
  if (inputFlags.movieAsync) return;
  // A looping movie goes back to its start at every end until a click, a
  // reset request or the window's end.
  while (WaitForMovieEnd(clickable) == LoopEnd::kEvent && movieLoop && !resetRequested && movie)
    movie.player->SeekTo0();
  ReleaseMovie();
}
