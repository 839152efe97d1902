// Menus: a bar and its popups as a model the backends show (GTK: a menu bar;
// headless: a dump and scripted picks). Picking an item posts
// WM_COMMAND(id, 0) to the window the bar is attached to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

struct Menu;
using MenuHandle = Menu*;

// Item flags (the window system's values).
constexpr unsigned MF_STRING = 0x0000;
constexpr unsigned MF_ENABLED = 0x0000;
constexpr unsigned MF_UNCHECKED = 0x0000;
constexpr unsigned MF_BYCOMMAND = 0x0000;
constexpr unsigned MF_GRAYED = 0x0001;
constexpr unsigned MF_DISABLED = 0x0002;
constexpr unsigned MF_CHECKED = 0x0008;
constexpr unsigned MF_POPUP = 0x0010;
// The item's mark is that of one choice among several (drawn as a radio
// item); given to an insertion or to CheckMenuItem, it stays with the item.
constexpr unsigned MF_RADIOCHECK = 0x0200;
constexpr unsigned MF_BYPOSITION = 0x0400;
constexpr unsigned MF_SEPARATOR = 0x0800;
// What the state functions return for a missing item.
constexpr unsigned kNoMenuItem = 0xFFFFFFFF;

MenuHandle CreateMenu();       // a bar
MenuHandle CreatePopupMenu();  // a drop-down
// Destroys the menu and every popup in it; it must not be attached.
void DestroyMenu(MenuHandle menu);
bool IsMenu(MenuHandle menu);

// `idOrPopup` is the command identifier, or with MF_POPUP the popup (which
// the menu then owns). Texts are Shift-JIS; '&' marks the mnemonic.
bool AppendMenu(MenuHandle menu, unsigned flags, uintptr_t idOrPopup, std::string_view textSjis);
// Inserts before the item at `position` (MF_BYPOSITION; past the end
// appends) or before the item with that command, searched through the popups
// (MF_BYCOMMAND; then in the popup that holds it).
bool InsertMenu(MenuHandle menu, unsigned position, unsigned flags, uintptr_t idOrPopup, std::string_view textSjis);
// Removes an item; a popup there is destroyed with it.
bool DeleteMenu(MenuHandle menu, unsigned position, unsigned flags);
// The previous check state (MF_CHECKED or MF_UNCHECKED), or kNoMenuItem.
// By command the popups are searched too. A pick never changes a mark.
unsigned CheckMenuItem(MenuHandle menu, unsigned item, unsigned flags);
unsigned EnableMenuItem(MenuHandle menu, unsigned item, unsigned flags);
// MF_CHECKED, MF_GRAYED, MF_POPUP, MF_SEPARATOR, MF_RADIOCHECK bits of an
// item, or kNoMenuItem.
unsigned GetMenuState(MenuHandle menu, unsigned item, unsigned flags);
MenuHandle GetSubMenu(MenuHandle menu, int position);
int GetMenuItemCount(MenuHandle menu);
// The command of the item at `position`; 0xFFFFFFFF for a popup or none.
unsigned GetMenuItemID(MenuHandle menu, int position);
// Shift-JIS text of an item, empty when there is none.
std::string GetMenuString(MenuHandle menu, unsigned item, unsigned flags);

// Attaches a bar (null detaches it). In full screen the bar lies over the
// picture instead of above it, so the picture keeps its size.
bool SetMenu(WindowHandle window, MenuHandle menu);
MenuHandle GetMenu(WindowHandle window);
// Shows changes of the attached bar.
void DrawMenuBar(WindowHandle window);
// Hides or shows the attached bar without detaching it (full screen).
void ShowMenuBar(WindowHandle window, bool show);
bool IsMenuBarShown(WindowHandle window);

// True while a menu is open. PeekMessage then runs the menu pause: a modal
// loop that dispatches only WM_TIMER and WM_PAINT until the menu closes, so
// the engine's waits stand still as they do under an open menu.
bool IsMenuOpen();
// Opens the bar as F10 or a lone Alt does (DefWindowProc calls it).
void OpenMenuBar(WindowHandle window);

// The bar as text, one item a line, UTF-8, two blanks of indent per level:
// `40001 "text"` with ` checked` / ` grayed` after it, `popup "text"`, `---`.
std::string DumpMenu(MenuHandle menu);

}  // namespace platform
