// The message window's and the lookback store's part of a save: what a save
// point records of them and how a load puts it back.
#pragma once

#include <string>
#include <vector>

#include "core/saved_state.h"

void CaptureTextWindowState(SavedTextWindow& out);
// The loaded settings in place; the window hidden and empty, the text layer
// cleared, the cursor at the page start, no text buttons.
void RestoreTextWindowState(const SavedTextWindow& in);
void CaptureLookbackState(SavedLookback& out);
// Pages and tags oldest first.
void CaptureLookbackLists(std::vector<std::string>& pages, std::vector<std::string>& tags);
// The store emptied, then the loaded pages and tags pushed in order.
void RestoreLookbackState(const SavedLookback& in);
// Binds the four routines above into the save seams.
void BindTextWindowSaveHooks();
