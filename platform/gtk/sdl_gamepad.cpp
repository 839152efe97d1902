// The gamepad through SDL2's joystick layer, which serves game controllers
// and plain joysticks alike; reopened after an unplug.
#include "platform/gtk/sdl_start.h"

#include "platform/gamepad.h"

namespace platform {
namespace {

SDL_Joystick* pad = nullptr;
bool subsystemUp = false;

// Maps the raw axis range onto -100..100: -32768 gives 0*200/65535-100 = -100, 0 gives
// 6553600/65535 = 100 minus 100 = 0, and 32767 gives 200-100 = 100.
int32_t ScaleAxis(Sint16 raw) { return static_cast<int32_t>((static_cast<int64_t>(raw) + 32768) * 200 / 65535) - 100; }

bool OpenPad() {
  if (!subsystemUp) {
    if (gtk::StartSdlSubsystem(SDL_INIT_JOYSTICK) != 0) return false;
    subsystemUp = true;
  }
  SDL_JoystickUpdate();
  // A pad that is no longer attached is closed, so the loop below can open whichever device is
  // present now.
  if (pad && !SDL_JoystickGetAttached(pad)) {
    SDL_JoystickClose(pad);
    pad = nullptr;
  }
  for (int i = 0; !pad && i < SDL_NumJoysticks(); ++i) pad = SDL_JoystickOpen(i);
  return pad != nullptr;
}

}  // namespace

bool ReadGamepad(GamepadState* state) {
  *state = GamepadState{};
  // The state is already zeroed, so a failed open reports no movement and no pressed buttons.
  if (!OpenPad()) return false;
  state->x = ScaleAxis(SDL_JoystickGetAxis(pad, 0));
  state->y = ScaleAxis(SDL_JoystickGetAxis(pad, 1));
  const int buttons = SDL_JoystickNumButtons(pad);
  // Buttons past the eighth are ignored; a pressed button reads as 128.
  for (int i = 0; i < 8 && i < buttons; ++i) state->buttons[i] = SDL_JoystickGetButton(pad, i) ? 128 : 0;
  return true;
}

void ReleaseGamepad() {
  if (pad) SDL_JoystickClose(pad);
  pad = nullptr;
  // The subsystem is quit only when OpenPad started it, which keeps SDL's init and quit calls
  // paired.
  if (subsystemUp) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  subsystemUp = false;
}

}  // namespace platform
