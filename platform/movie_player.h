// The movie player: any file FFmpeg demuxes (AVI, MPEG, MP4, ...), its picture
// scaled into a rectangle of a window and drawn over what the window shows,
// its sound streamed through the mixer as it plays. The picture runs on the
// window thread: Service (called by GetEvent and by the window's timer)
// decodes the frames that are due by the engine's clock and draws the newest,
// so the picture follows the same clock the sound is mixed on (the virtual
// one headless).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/types.h"
#include "platform/window.h"

namespace platform::movie {

enum class Event { kNone = 0, kComplete = 1, kUserAbort = 2, kErrorAbort = 3 };

class MoviePlayer {
 public:
  // A player for the open file (which it takes and closes), stopped at its
  // start, or null with a reason in `error` when nothing in it can be played.
  static std::unique_ptr<MoviePlayer> Open(FILE* file, std::string* error);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Where the picture goes (window coordinates, scaled to fill it).
  void SetWindow(WindowHandle window, int x, int y, int width, int height);
  // A hidden picture is not drawn; hiding gives the area back to the window
  // (it is invalidated, so the window paints what lies under it).
  void Show();
  void Hide();

  // Run starts or resumes playing at the engine's clock; Pause holds both
  // picture and sound where they are; Stop also holds them (Run resumes).
  void Run();
  void Pause();
  void Stop();
  // Back to the start without clearing the picture shown.
  void SeekTo0();
  // Millibels, -10000..0 (anything else is clamped).
  void SetVolume(int32_t millibels);

  // Draws what is due; then the event of the end, once: kComplete when both
  // picture and sound are over (the sound once the mixer took its last
  // frame), kErrorAbort when the picture cannot be decoded any further.
  // Waits up to `timeoutMs` of the engine's clock for one when none is there
  // yet.
  Event GetEvent(uint32_t timeoutMs);
  // Decodes and draws what is due by the clock; cheap when nothing is.
  void Service();

  struct State;

 private:
  explicit MoviePlayer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Reads the file (taken and closed), decodes a minute of its sound and at most
// `maxFrames` pictures, each scaled to 64 x 48, without a window or the mixer
// (for fuzzing): the number of pictures decoded, or -1 when it cannot be
// opened.
int ProbeMovie(FILE* file, int maxFrames);

}  // namespace platform::movie
