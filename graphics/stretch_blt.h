// The two stretch modes of the engine's software StretchBlt on 24-bit
// images: nearest pixel (the default mode) and HALFTONE (an area average).
#pragma once

#include "platform/types.h"

// Each target pixel (dx + i, dy + j) takes the source pixel
// (sx + i * sw / dw, sy + j * sh / dh), rounded down; the target area is
// clipped to the target, and target pixels whose source lies outside the
// source are left as they are. Nothing for an empty size.
void StretchImageNearest(const platform::ImageView& target, int dx, int dy, int dw, int dh,
                         const platform::ImageView& source, int sx, int sy, int sw, int sh);

// Each target pixel is the average of the source area it covers, every
// source pixel weighted by how much of it lies inside that area, rounded;
// equal sizes copy exactly. Both rectangles must lie inside their images
// (nothing is drawn otherwise), and the images must not overlap.
void HalftoneStretch(const platform::ImageView& target, int dx, int dy, int dw, int dh,
                     const platform::ImageView& source, int sx, int sy, int sw, int sh);
