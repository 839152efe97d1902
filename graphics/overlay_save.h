// The bar and number overlays' part of a save.
#pragma once

#include "core/saved_state.h"

void CaptureOverlayState(SavedOverlays& out);
// The tables as saved; they show at the next composition.
void RestoreOverlayState(const SavedOverlays& in);
void BindOverlaySaveHooks();
