// Showing the next picture: newSurface moved onto displaySurface and the main
// window through a transition.
#pragma once

#include <cstdint>

#include "core/inclusive_rect.h"

// Moves the rectangle (inclusive; null: the whole screen) of newSurface onto
// displaySurface and the window with transition `type`. The mask is an
// image spec for the mask types, the plug-in text for type 99, else unused.
void PlayEffect(int32_t type, int32_t durationMs, const char* mask, const InclusiveRect* rect);
// Type 99: the effect plug-in named by the text draws the steps.
void PlayEffectPlugin(int32_t durationMs, const char* pluginText, const InclusiveRect* rect);
