// The questions the system menu asks in the window, in the menu font: the
// yes/no box and the save and load slot menus, the pick loop they share,
// and the full start of their look.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"

// One answer or slot line on the screen: its text at a pixel position, the
// colour it rests in, and the box the pointer hits ([left, right) x [top, bottom)).
struct MenuPickItem {
  std::string text;
  int x = 0;
  int y = 0;
  int32_t restColor = 0;
  int hitLeft = 0;
  int hitRight = 0;
  int hitTop = 0;
  int hitBottom = 0;
};

struct MenuPickRules {
  bool leftRightKeys = false;  // Left and Right step like Up and Down
  // The player decided on item `index`: plays its sound and says whether it
  // is taken (false keeps the loop going).
  std::function<bool(int index)> decide;
};

// Draws the items at rest, then lets the player move over them and decide:
// the index taken, or -1 when cancelled, a reset is requested or the game goes.
int RunMenuPick(std::vector<MenuPickItem>& items, const MenuPickRules& rules);
// The text colour (0xRRGGBB) the question and the slot menu's title take.
int32_t MenuTextColor();

// AskYesNo: the Shift-JIS question above "はい　" and "いいえ"; 1 yes, 0 no,
// -1 cancelled or a reset requested.
int AskYesNo(const char* question);

// ChooseSaveSlot: the save (saveFlag 1) or load (0) menu; the 0-based slot
// taken or -1. `label` (256 bytes) gets the slot word and full-width number.
int ChooseSaveSlot(int saveFlag, char* label);

// Slot line i (0-based) of `count` slots: the slot word, the padding space
// with more than 9 slots, the full-width number, a full-width space, then the
// save time or twelve full-width dashes (`saved` empty).
std::string SaveSlotLine(int i, int count, const platform::LocalDateTime* saved);
// The bytes of the label the question shows: the word and the number.
size_t SaveSlotLabelBytes(int count);

// Every engine start: the menu look's start values.
void ApplyMenuFullStartDefaults();
// Binds the questions into menuDialogSeams and the full start.
void BindMenuDialogSeams();
