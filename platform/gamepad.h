// The gamepad: the first game controller or joystick that opens, read as two
// axes scaled to -100..100 and the first eight buttons.
#pragma once

#include <cstdint>

namespace platform {

struct GamepadState {
  int32_t x = 0;  // -100 (left) .. 100 (right)
  int32_t y = 0;  // -100 (up) .. 100 (down)
  uint8_t buttons[8] = {};  // 128 while held, else 0
};

// Polls the pad. False, with a cleared state, while none is attached; a pad
// unplugged mid-game reads as none and is opened again when it comes back.
bool ReadGamepad(GamepadState* state);
// Lets the pad go (the window's close).
void ReleaseGamepad();

}  // namespace platform
