// The screen filters of the layer state, applied while composing.
#pragma once

#include "graphics/kernels/screen_filters.h"

// Filters the area of a 24-bit screen bitmap by the layer state's filter
// modes and tint.
void ApplyScreenFilters(Dib* surface, int left, int top, int width, int height);
