// State of the waveaudio player that the main window record embeds: the
// loop flag, the resolved path and the command buffer of the device.
#pragma once

#include <cstdint>

struct WaveState {
  int32_t loop = 0;
  char path[256] = {};
  char command[1000] = {};
};
