// The menu model: items with identifiers, marks, enabled state and popups;
// the attached bar is shown by the backend, and an open menu pauses the
// engine (only timers and paints are dispatched until it closes).
#include "platform/menu.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/encoding.h"
#include "platform/menu_model.h"
#include "platform/modal_loop.h"
#include "platform/queue_internal.h"
#include "platform/window.h"

namespace platform {
namespace {

// Owns every menu made by CreateMenu and CreatePopupMenu; a handle counts as valid only while its
// pointer is in `menus`, which IsMenu checks by a linear scan. `openMenus` counts the backend's
// opens minus closes; `inPause` keeps the menu pause from nesting.
struct MenuRegistry {
  std::vector<std::unique_ptr<Menu>> menus;
  int openMenus = 0;
  bool inPause = false;
};

MenuRegistry& Menus() {
  static MenuRegistry registry;
  return registry;
}

// A search result: the menu that holds the item and its index there; a null `menu` means no item
// was found.
struct Found {
  Menu* menu = nullptr;
  size_t index = 0;
};

// Depth-first in item order: a popup is searched fully before the items after it, so with
// duplicate ids the first one met wins. Popup items and separators never match an id themselves.
Found FindByCommand(Menu* menu, unsigned id) {
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    if (item.popup) {
      if (Found f = FindByCommand(item.popup, id); f.menu) return f;
    } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
      return Found{menu, i};
    }
  }
  return {};
}

// By position only the top level is indexed, with a bounds check; by command the popups are
// searched too. A handle not in the registry finds nothing.
Found Find(Menu* menu, unsigned item, unsigned flags) {
  if (!IsMenu(menu)) return {};
  if (flags & MF_BYPOSITION) return item < menu->items.size() ? Found{menu, item} : Found{};
  return FindByCommand(menu, item);
}

bool Contains(const Menu* tree, const Menu* menu) {
  if (tree == menu) return true;
  for (const MenuItem& item : tree->items)
    if (item.popup && Contains(item.popup, menu)) return true;
  return false;
}

// Only the main window has a bar; a change of its tree reaches the screen.
void Changed(const Menu* menu) {
  // Only the first window's tree is checked, so changing a menu that is not attached to it costs
  // no refresh.
  Window* w = core::FirstWindow();
  if (w && w->menu && Contains(w->menu, menu)) backend::RefreshNativeMenu(w);
}

// Children are released before the parent, and each erase destroys its menu through the
// unique_ptr, so `menu` must not be used after this call.
void Release(Menu* menu) {
  for (MenuItem& item : menu->items)
    if (item.popup) Release(item.popup);
  auto& list = Menus().menus;
  list.erase(std::remove_if(list.begin(), list.end(), [menu](const auto& m) { return m.get() == menu; }), list.end());
}

// The registry keeps ownership; the raw pointer is the handle that callers hold.
MenuHandle Make(bool bar) {
  auto menu = std::make_unique<Menu>();
  menu->isBar = bar;
  Menu* raw = menu.get();
  Menus().menus.push_back(std::move(menu));
  return raw;
}

// Only the item flags are kept, so MF_BYPOSITION is dropped: MF_BYPOSITION|MF_CHECKED stores
// 0x0008 and sets `checkable`. A popup item keeps id 0, and a separator gets no text.
MenuItem MakeItem(unsigned flags, uintptr_t idOrPopup, std::string_view textSjis) {
  MenuItem item;
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_RADIOCHECK);
  item.checkable = (flags & (MF_CHECKED | MF_RADIOCHECK)) != 0;
  if (flags & MF_POPUP) {
    item.popup = reinterpret_cast<Menu*>(idOrPopup);
  } else {
    item.id = static_cast<unsigned>(idOrPopup);
  }
  if (!(flags & MF_SEPARATOR)) item.textSjis = std::string(textSjis);
  return item;
}

// Makes one dump field: CP932 to UTF-8, with a backslash before `"` and `\`, and tabs turned into
// blanks so each item stays on one line. For example, A"b becomes "A\"b".
std::string Quoted(const std::string& sjis) {
  std::string out = "\"";
  for (char c : Cp932ToUtf8(sjis)) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c == '\t' ? ' ' : c);
  }
  return out + "\"";
}

// The marks follow the label, then a popup's items follow at one more level of indent.
void Dump(const Menu* menu, int depth, std::string* out) {
  for (const MenuItem& item : menu->items) {
    out->append(static_cast<size_t>(depth) * 2, ' ');
    if (item.flags & MF_SEPARATOR) {
      out->append("---");
    } else if (item.popup) {
      out->append("popup " + Quoted(item.textSjis));
    } else {
      out->append(std::to_string(item.id) + " " + Quoted(item.textSjis));
    }
    if (item.flags & MF_CHECKED) out->append(" checked");
    if (item.flags & (MF_GRAYED | MF_DISABLED)) out->append(" grayed");
    out->push_back('\n');
    if (item.popup) Dump(item.popup, depth + 1, out);
  }
}

}  // namespace

MenuHandle CreateMenu() { return Make(true); }
MenuHandle CreatePopupMenu() { return Make(false); }

bool IsMenu(MenuHandle menu) {
  if (!menu) return false;
  for (const auto& m : Menus().menus)
    if (m.get() == menu) return true;
  return false;
}

void DestroyMenu(MenuHandle menu) {
  if (IsMenu(menu)) Release(menu);
}

bool AppendMenu(MenuHandle menu, unsigned flags, uintptr_t idOrPopup, std::string_view textSjis) {
  // kNoMenuItem as the position is clamped to the item count in InsertMenu, so the item goes at
  // the end.
  return InsertMenu(menu, kNoMenuItem, flags | MF_BYPOSITION, idOrPopup, textSjis);
}

bool InsertMenu(MenuHandle menu, unsigned position, unsigned flags, uintptr_t idOrPopup, std::string_view textSjis) {
  if (!IsMenu(menu)) return false;
  if ((flags & MF_POPUP) && !IsMenu(reinterpret_cast<Menu*>(idOrPopup))) return false;
  MenuItem item = MakeItem(flags, idOrPopup, textSjis);
  if (flags & MF_BYPOSITION) {
    // Any position past the end appends.
    size_t at = std::min<size_t>(position, menu->items.size());
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  } else {
    Found f = FindByCommand(menu, position);
    if (!f.menu) return false;
    // The new item goes into the submenu that holds the match, before that match, not into `menu`.
    f.menu->items.insert(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index), std::move(item));
  }
  Changed(menu);
  return true;
}

bool DeleteMenu(MenuHandle menu, unsigned position, unsigned flags) {
  Found f = Find(menu, position, flags);
  if (!f.menu) return false;
  // The popup pointer is read before the erase, which invalidates the item.
  Menu* popup = f.menu->items[f.index].popup;
  f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
  if (popup) Release(popup);
  Changed(menu);
  return true;
}

unsigned CheckMenuItem(MenuHandle menu, unsigned item, unsigned flags) {
  Found f = Find(menu, item, flags);
  if (!f.menu) return kNoMenuItem;
  MenuItem& target = f.menu->items[f.index];
  unsigned before = target.flags & MF_CHECKED;
  // A refresh is forced on the first mark, or on a first switch to a radio mark, even when the
  // check bit stays the same, so the backend starts drawing a box. Example: an item never marked,
  // checked with MF_UNCHECKED, keeps flags 0 but is still refreshed. MF_RADIOCHECK is only ever
  // added, never cleared.
  const bool newlyCheckable = !target.checkable || ((flags & MF_RADIOCHECK) && !(target.flags & MF_RADIOCHECK));
  target.checkable = true;
  target.flags = (target.flags & ~MF_CHECKED) | (flags & (MF_CHECKED | MF_RADIOCHECK));
  if (newlyCheckable || before != (target.flags & MF_CHECKED)) Changed(menu);
  // Only the old MF_CHECKED bit is returned, not the other flags.
  return before;
}

unsigned EnableMenuItem(MenuHandle menu, unsigned item, unsigned flags) {
  Found f = Find(menu, item, flags);
  if (!f.menu) return kNoMenuItem;
  MenuItem& target = f.menu->items[f.index];
  unsigned before = target.flags & (MF_GRAYED | MF_DISABLED);
  // Only the grayed and disabled bits are replaced; the rest stay.
  target.flags = (target.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  if (before != (target.flags & (MF_GRAYED | MF_DISABLED))) Changed(menu);
  return before;
}

unsigned GetMenuState(MenuHandle menu, unsigned item, unsigned flags) {
  Found f = Find(menu, item, flags);
  return f.menu ? f.menu->items[f.index].flags : kNoMenuItem;
}

MenuHandle GetSubMenu(MenuHandle menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
  // A command item has a null `popup`, so that is what is returned for it.
  return menu->items[static_cast<size_t>(position)].popup;
}

int GetMenuItemCount(MenuHandle menu) { return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1; }

unsigned GetMenuItemID(MenuHandle menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return kNoMenuItem;
  const MenuItem& item = menu->items[static_cast<size_t>(position)];
  return item.popup ? kNoMenuItem : item.id;
}

std::string GetMenuString(MenuHandle menu, unsigned item, unsigned flags) {
  Found f = Find(menu, item, flags);
  return f.menu ? f.menu->items[f.index].textSjis : std::string();
}

bool SetMenu(WindowHandle window, MenuHandle menu) {
  if (!IsWindow(window) || (menu && !IsMenu(menu))) return false;
  window->menu = menu;
  window->hasMenuBar = menu != nullptr;
  backend::RefreshNativeMenu(window);
  return true;
}

MenuHandle GetMenu(WindowHandle window) { return IsWindow(window) ? window->menu : nullptr; }

void DrawMenuBar(WindowHandle window) {
  if (IsWindow(window)) backend::RefreshNativeMenu(window);
}

void ShowMenuBar(WindowHandle window, bool show) {
  // An unchanged state returns early, with no refresh.
  if (!IsWindow(window) || window->menuBarShown == show) return;
  window->menuBarShown = show;
  backend::RefreshNativeMenu(window);
}

bool IsMenuBarShown(WindowHandle window) { return IsWindow(window) && window->menu && window->menuBarShown; }

bool IsMenuOpen() { return Menus().openMenus > 0; }

void OpenMenuBar(WindowHandle window) {
  // The bar opens only when it is attached, shown and the window is enabled.
  if (IsWindow(window) && window->menu && window->menuBarShown && window->enabled) backend::OpenNativeMenuBar(window);
}

std::string DumpMenu(MenuHandle menu) {
  std::string out;
  if (IsMenu(menu)) Dump(menu, 0, &out);
  return out;
}

namespace core {

void NoteMenuOpen(bool open) {
  auto& r = Menus();
  // The count is clamped at 0 so an unmatched close cannot make it negative. On a close the
  // backend is woken, so that a waiting modal loop checks IsMenuOpen again.
  r.openMenus = std::max(0, r.openMenus + (open ? 1 : -1));
  if (!open) backend::Wake();
}

// The count is reset without a wake.
void CloseAllMenus() { Menus().openMenus = 0; }

bool PickMenuItem(WindowHandle window, unsigned id) {
  if (!IsWindow(window) || !window->menu) return false;
  Found f = FindByCommand(window->menu, id);
  // Grayed or disabled items post nothing. Popup items never match an id, so they post nothing
  // either.
  if (!f.menu || (f.menu->items[f.index].flags & (MF_GRAYED | MF_DISABLED))) return false;
  PostMessage(window, WM_COMMAND, MakeWParam(id, 0), 0);
  return true;
}

void RunMenuPauseIfOpen() {
  auto& r = Menus();
  // `inPause` makes a nested call from inside the modal loop return at once instead of starting a
  // second loop.
  if (r.openMenus == 0 || r.inPause) return;
  r.inPause = true;
  RunModalLoop(nullptr, [] { return !IsMenuOpen(); }, ModalMessages::TimersAndPaints);
  r.inPause = false;
}

}  // namespace core
}  // namespace platform
