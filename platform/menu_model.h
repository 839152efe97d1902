// The menu model as the core and the backends see it (engine code sees only
// MenuHandle), and the calls backends make when the user opens or picks.
#pragma once

#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/window_record.h"

namespace platform {

struct MenuItem {
  unsigned flags = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_POPUP, MF_SEPARATOR, MF_RADIOCHECK
  unsigned id = 0;
  std::string textSjis;
  Menu* popup = nullptr;  // owned through the registry
  bool checkable = false;  // given a mark at some time: shown with a check box
};

struct Menu {
  bool isBar = false;
  std::vector<MenuItem> items;
};

namespace core {

// A menu of the backend opened (true) or closed (false).
void NoteMenuOpen(bool open);
void CloseAllMenus();
// The user picked the item: posts WM_COMMAND(id, 0) unless it is missing or
// grayed. False when nothing was posted.
bool PickMenuItem(WindowHandle window, unsigned id);

}  // namespace core
}  // namespace platform
