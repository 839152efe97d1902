// The system menu the right click opens (or `systemcall` asks for one item
// of): the list of rmenu entries on the darkened screen and the items it
// runs (lookback, window erase, save, load, reset, skip, the save/load
// dialog, end), with the text layer kept aside while it is drawn over.
#pragma once

#include <cstdint>
#include <vector>

// Item codes of rmenu and systemcall.
inline constexpr int kMenuItemRightClick = -1;  // the right-click action
inline constexpr int kMenuItemLookback = 0;
inline constexpr int kMenuItemWindowErase = 1;
inline constexpr int kMenuItemLoad = 2;
inline constexpr int kMenuItemSave = 3;
inline constexpr int kMenuItemReset = 4;
inline constexpr int kMenuItemSkip = 5;
inline constexpr int kMenuItemSaveDialog = 6;
inline constexpr int kMenuItemLoadDialog = 7;
inline constexpr int kMenuItemClearPage = 8;  // lookback2
inline constexpr int kMenuItemResetDialog = 9;
inline constexpr int kMenuItemEnd = 10;

// The text layer and its alpha map kept aside as they are when the menu
// opens, and put back.
void SaveTextLayerForMenu();
void RestoreTextLayerAfterMenu();

// The right-click action (code -1) or one item. Its effects reach the caller
// through resetPending, gameLoaded, returnedFromGosub and the script
// position. A call while the menu runs does nothing.
void RunSystemMenu(int code);

// The save/load dialog: an empty list with OK and Cancel; nothing is saved
// or loaded.
void RunSaveLoadDialog(bool save);

// The click waits' right-click hooks, the save's right-click menu mode and
// the start and reset values.
void BindSystemMenuSeams();
