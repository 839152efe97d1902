// The pixel work of one transition step, on 24-bit bottom-up images of one
// size; rectangles are inclusive and already on the screen. The AVX2 forms
// follow LimitBlendKernels (below it the SSE2 forms run); every form gives
// the same bytes as the plain loops.
#pragma once

#include <cstdint>

#include "core/inclusive_rect.h"
#include "platform/types.h"

class Dib;

// Copies w x h pixels, clipped against both images; rows may overlap only
// when the images differ.
void CopyImageRect(const platform::ImageView& target, int x, int y, const platform::ImageView& source, int sx,
                   int sy, int w, int h);
// Shifts the whole image by (dx, dy) pixels, as a window scroll does: the
// strip the content leaves keeps its old pixels.
void ScrollImage(const platform::ImageView& image, int dx, int dy);

// Cross-fade: every second byte of each rectangle row, from the row's first
// byte plus `parity`, becomes T[alpha][next] + T[255 - alpha][old].
void CrossFadeStep(const platform::ImageView& out, const platform::ImageView& next, const platform::ImageView& old,
                   const InclusiveRect& rect, int alpha, int parity);
// Mask wipe: pixels whose mask value (blue byte) is at most the threshold take
// the new picture once; their mask value becomes 255.
void MaskWipeStep(const platform::ImageView& display, const platform::ImageView& next,
                  const platform::ImageView& mask, const InclusiveRect& rect, int threshold);
// Soft mask fade: dl = level - mask value; dl >= 255 takes the new pixel,
// 0 < dl < 255 blends new over old by dl, below that the pixel stays. The
// display must hold the old picture wherever the level has not reached yet
// (as it does when level only grows).
void SoftMaskFadeStep(const platform::ImageView& display, const platform::ImageView& next,
                      const platform::ImageView& old, const platform::ImageView& mask, const InclusiveRect& rect,
                      int level);

// Fills the target with block x block squares laid from the bottom-left
// corner, each in the source's colour at the square's bottom-left pixel.
void FillMosaic(const platform::ImageView& target, const platform::ImageView& source, int block);
// Covers the target with the mask's first cell (cellWidth wide, full height)
// from the top-left; a mask without pixels or with an empty cell gives 0.
void TileMask(Dib* target, const Dib* mask, int cellWidth);
