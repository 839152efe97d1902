// LoadGame: a save file back into a running game (screen, sound, script
// position), and the `loadgosub` routine called after every load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/saved_state.h"

struct LoadState {
  // `loadgosub`: the routine called after every load, kept across resets.
  int32_t loadGosubOn = 0;
  std::string loadGosubLabel;  // without '*'
  // Set by `loadgame` after a load; cleared at every reset.
  int32_t gameLoaded = 0;
};
extern LoadState loadState;

// A save file's contents: the block, the lookback lists, the position.
struct LoadedSave {
  SavedState state;
  int32_t lines = 0;
  int32_t colons = 0;
};
// False when the file is damaged: a call stack deeper than 1000 or holding
// offsets outside the script, list counts beyond the file, a negative
// position. A file that merely ends early reads the rest as 0 and "".
// `out.state` carries the load-time input voiceOnBgmChannel.
bool DecodeSaveFile(std::string bytes, const SaveBlockShape& shape, int32_t scriptLength, LoadedSave& out);

// The longest save file the reader takes in for this block shape: every
// string at its field's capacity, the lookback lists of a generous page count,
// the position and a savegame2 text. A longer file is read as its first part.
size_t LargestSaveFile(const SaveBlockShape& shape);

// True when a save was loaded. A missing or unreadable file changes nothing
// and gives false; a damaged one reports "セーブデータが壊れています。".
bool LoadGame(int32_t slot);
