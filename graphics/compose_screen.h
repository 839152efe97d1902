// Composition of the next picture: every layer drawn into newSurface.
#pragma once

#include "core/inclusive_rect.h"

// Rebuilds the inclusive rectangle of newSurface from every layer (null: the
// whole screen); touches neither dirtyRect nor the window.
void ComposeScreenRect(const InclusiveRect* rect);
void ComposeWholeScreen();
