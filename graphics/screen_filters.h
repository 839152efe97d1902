// The whole-screen colour filters applied while composing: negative before
// or after a monochrome tint.
#pragma once

#include <cstdint>

#include "core/inclusive_rect.h"
#include "graphics/blend_rows.h"

class Dib;

// Filters the area of a 24-bit screen bitmap by the layer state's filter
// modes and tint: one linear pass when the area is the whole screen, else
// row by row.
void ApplyScreenFilters(Dib* surface, int left, int top, int width, int height);
// Benchmarks hold the AVX2 and AVX-512 forms of the tint back to time the
// portable one (SSE2 on x86-64, with a plain loop for the short ends); all
// give the same bytes. They also follow LimitBlendKernels: kAvx2 there leaves
// the AVX2 form in use, kPortable only the portable one.
void UseVectorScreenFilters(bool allowed);
// Whether this processor has what the tint's forms at `level` need: the
// byte-permute form also takes the dot products of AVX-512 VNNI.
bool ProcessorRunsScreenFilters(BlendKernels level);
