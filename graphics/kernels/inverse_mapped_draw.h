// The shared loop of the scaled, rotated and matrix draws: every target pixel
// of a box is mapped back into the source cell in 16.16 fixed point.
#pragma once

#include <cstdint>

class Sprite;

struct InverseMappedDraw {
  // Target box, right and bottom exclusive, already cut to the target.
  int left = 0, top = 0, right = 0, bottom = 0;
  int centreX = 0, centreY = 0;
  // Source offset per target step, 16.16.
  int64_t uPerX = 0, uPerY = 0, vPerX = 0, vPerY = 0;
  int cellStart = 0;  // first column of the current cell
  int cellWidth = 0;  // drawn width W of the cell
  // 0, 2, 4 skip key pixels; 1 blends through the mask half; 3 copies.
  int mode = 3;
  int opacity = 255;  // 0..255
  bool additive = false;
};

// Runs the per-pixel loop from `source` onto the 24-bit `target`.
void RunInverseMappedDraw(const Sprite& source, Sprite* target, const InverseMappedDraw& draw);
