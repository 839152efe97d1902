// Save points and save files: the state captured at the start of a page, the
// slot files "save%d.dat" and "save%d.ss" written from it, and their paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/saved_state.h"
#include "graphics/dib.h"
#include "persist/save_stream.h"

struct SavePoints {
  // Script offset of the statement at which the last save point was taken.
  int32_t savePoint = 0;
  // Set once the lookback lists and the position follow the block in saveBuffer.
  int32_t listsAppended = 0;
  // 1: save points are taken (saveon, saveoff; choices and text hooks clear it).
  int32_t saveEnabled = 1;
  // False until this process took a save point: nothing can be saved before.
  bool captured = false;
  // A save point recorded on a pass whose statement leaves the next pass a
  // save point too (it only computes or jumps); serialised only when
  // something needs it before the next pass replaces it.
  bool pending = false;
  int32_t pendingPosition = 0;
  bool capturedThisPass = false;
  // The cells and opacities of the standing images and numbered sprites at
  // the save point (the block stores these, not the live values).
  int32_t savePointStanding[2 * kSavedStandingCount] = {};
  int32_t savePointSpriteCell[kSavedSpriteCount] = {};
  int32_t savePointSpriteAlpha[kSavedSpriteCount] = {};
  // The memory image: the block of the last save point, then the lists.
  SaveStream saveStream;
  // The save point's state as values (reused from one save point to the next).
  SavedState state;
  // The background at the save point when its spec was "*bgcpy": what the
  // slot's "save%d.ss" receives.
  Dib backgroundCopy;
};

extern SavePoints savePoints;

// "save%d.dat" or "save%d.ss" (extension "dat" or "ss") in the save folder.
std::string SaveSlotPath(int32_t slot, std::string_view extension);
// A file of the save folder: "%s\\name" with saveDir, else the bare name.
std::string SaveFolderPath(std::string_view name);

// The running script's block shape (global border, declared arrays).
SaveBlockShape CurrentBlockShape();
// Copies the live engine into `state` (save-point cells and opacities included).
void GatherLiveState(SavedState& state);

// The interpreter's save point at the statement at the cursor.
void CaptureSaveState();
// The save point of `position` taken now, in full (loads take theirs so).
void TakeSavePoint(int32_t position);
// The interpreter's call on every statement pass: the save point when
// `savePoint`, the pass note below, then the read mark.
void NoteStatementPass(int32_t position, bool savePoint);
// Serialises a recorded save point (before a save reads it).
void CompletePendingSavePoint();
// Once per interpreter pass, after the save-point test: a recorded save
// point that no later pass replaced becomes the real one. Inline, since
// every statement passes here.
inline void NoteInterpreterPass() {
  if (!savePoints.capturedThisPass) CompletePendingSavePoint();
  savePoints.capturedThisPass = false;
}
// Writes the slot's files from the last save point; getretValue 0 or 1.
void WriteSaveFile(int32_t slot);
// WriteSaveFile with `"text"*` after the image.
void SaveGameWithText(int32_t slot, std::string_view text);
// The reset's part: saving on.
void ResetSavePoints();
