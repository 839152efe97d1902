// The main window's menu bar: the resource bar with its check marks, the menu
// commands 40001-40031 and the font rows, the font menu filled from the
// installed faces, and the bar a define block builds with resetmenu.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/menu_command_ids.h"
#include "platform/menu.h"


inline constexpr int kFontRowCount = 256;
inline constexpr int kFontRowSize = 1000;
inline constexpr int32_t kMaxFontMenuFaces = 180;

struct MenuBarState {
  platform::MenuHandle menu = nullptr;        // the bar of the main window
  platform::MenuHandle customMenu = nullptr;  // insertmenu's font popup
  int32_t menuBarReset = 0;   // resetmenu or deletemenu ran: no font menu at the define block's end
  int32_t scriptMenuBar = 0;  // resetmenu replaced the bar in this full start
  int32_t fontCount = 0;      // identifiers handed out to font rows
  int32_t fontMenuId = menu_command::kDefaultFont;  // the checked font item
  char fontFaces[kFontRowCount][kFontRowSize] = {};  // Shift-JIS face of font row n
};

extern MenuBarState menuBar;

// The resource bar "IDR_MENU" with its texts, identifiers and check marks.
platform::MenuHandle LoadMenuResource();
// Carries out a menu command the window procedure does not handle itself.
void RunMenuCommand(unsigned id);
// Posts the command to the main window, as a pick in the bar does.
void PostMenuCommand(unsigned id);
// Unchecks `others` and checks `id`, by command through every popup.
void CheckMenuRadio(unsigned id, std::initializer_list<unsigned> others);
// Lists the installed fixed-pitch Shift-JIS faces above the "デフォルト" item
// of `target` (the bar, or insertmenu's font popup).
void FillFontMenu(platform::MenuHandle target);
// The font row listed with that face, or -1.
int32_t FindFontRow(const char* faceSjis);
// Puts the resource bar on the main window and binds the shell's menu seams.
void InstallMenuBar();
// Attaches (true) or detaches the bar from the main window; deletemenu keeps it off.
void AttachMenuBar(bool attach);
// Sets or clears a mark by command; every mark of the engine's bars is one
// choice among several (a radio item).
void CheckMenuCommand(unsigned command, bool checked);
// The end of the define block: the default font becomes the font, and a bar
// built with resetmenu is attached with its check marks.
void ApplyDefaultFont();
void ApplyScriptMenuBar();
// The installed faces into the bar's font menu, unless resetmenu replaced it.
void FillBarFontMenu();
// A full start: no script bar yet.
void ApplyMenuBarFullStartDefaults();
