// The step plans of the stepped transitions: how many steps, how long each
// waits, and where step k draws (a blind phase, a wipe or scroll position,
// a mosaic block size).
#pragma once

#include <cstdint>

struct StepSchedule {
  int steps = 0;
  int32_t waitMs = 0;
};

// Blinds 2-5, soft wipes 6-9, scrolls 11-14, mosaics 16-17 and the hold 90
// on a W x H screen; other types have no fixed plan (0 steps).
StepSchedule TransitionSchedule(int32_t type, int32_t durationMs, int screenW, int screenH);
// Step k's blind phase (2-5), wipe position p (6-9), strip source x or y
// (11-14) or block size (16-17).
int TransitionStepPosition(int32_t type, int step, int screenW, int screenH);
