// The whole-screen colour filters applied while composing: negative before
// or after a monochrome tint.
#pragma once

#include <cstdint>

#include "graphics/kernels/blend_rows.h"

class Dib;

// The filter settings of the scene: negaMode 1 inverts before the tint, 2
// after it; monoMode non-zero tints the grey level by the tint's channels.
struct ScreenFilterModes {
  int32_t negaMode, monoMode;
  int32_t tintBlue, tintGreen, tintRed;
};

// Filters the area of a 24-bit screen bitmap by `modes`: one linear pass when
// the area is the whole screen, else row by row.
void FilterScreenArea(Dib* surface, int left, int top, int width, int height, const ScreenFilterModes& modes);
// Benchmarks hold the AVX2 and AVX-512 forms of the tint back to time the
// portable one (SSE2 on x86-64, with a plain loop for the short ends); all
// give the same bytes. They also follow LimitBlendKernels: kAvx2 there leaves
// the AVX2 form in use, kPortable only the portable one.
void UseVectorScreenFilters(bool allowed);
// Whether this processor has what the tint's forms at `level` need: the
// byte-permute form also takes the dot products of AVX-512 VNNI.
bool ProcessorRunsScreenFilters(BlendKernels level);
