// Screen-wide effects drawn straight onto the window: the three shakes, the
// zoom into white and the panorama bend; and their per-step pixel work.
#pragma once

#include <cstdint>

#include "platform/types.h"

// The commands' operations; each runs to its end without handling messages.
void QuakeScreen(int32_t amplitude, int32_t durationMs);
void QuakeScreenX(int32_t amplitude, int32_t durationMs);
void QuakeScreenY(int32_t amplitude, int32_t durationMs);
void PlayFlushoutEffect(int32_t durationMs);
void RunPanoramaTest();

// Step `step` (0 .. 16 amplitude - 1) of a decaying shake: cycle k = step / 16
// swings with i = unit (amplitude - k) through 0, i, 2i, 3i, 4i, 3i, ... -i.
int DecayingQuakeOffset(int amplitude, int unit, int64_t step);
// The display picture shifted by (dx, dy) onto the window image, the strip
// it leaves uncovered black.
void DrawShiftedPicture(const platform::ImageView& window, const platform::ImageView& picture, int dx, int dy);
// One zoom step i (4..31): the centre of the display stretched onto the
// scratch picture, brightened by 8i, blended at 64 into the next picture.
void FlushoutStep(int i);
// Adds `amount` to every byte, stopping at 255.
void BrightenBytes(uint8_t* bytes, size_t count, int amount);
// How many rows the panorama bend takes off each end of column x.
int PanoramaInset(int x, int width);
