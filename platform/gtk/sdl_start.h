// Starts an SDL subsystem without SDL's own SIGINT and SIGTERM handlers:
// they would turn the signals into SDL events that nothing reads, and the
// engine ends on them itself (CatchEndSignals).
#pragma once

#include <SDL.h>

namespace platform::gtk {

inline int StartSdlSubsystem(Uint32 flags) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return SDL_InitSubSystem(flags);
}

}  // namespace platform::gtk
