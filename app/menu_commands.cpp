// The script's menu commands: the define block's own bar (resetmenu,
// insertmenu, deletemenu, killmenu) and menu_full and its kin, which issue a
// menu command as the player's pick would.
#include <string>

#include "app/menu_bar.h"
#include "app/menu_keywords.h"
#include "app/texts.h"
#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "platform/clock.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "textwindow/text_window.h"

namespace {

// The identifier popups of a custom bar carry.
constexpr uintptr_t kPopupId = static_cast<uintptr_t>(-3);
constexpr int kMenuCommandPumps = 50;

// Marks the bar as reset and script-owned, then swaps the old menu for an empty one; a second
// resetmenu reports kResetMenuTwice but the swap still follows.
void CommandResetMenu() {
  menuBar.menuBarReset = 1;
  if (menuBar.scriptMenuBar) ReportError(kCaptionError, kResetMenuTwice);
  menuBar.scriptMenuBar = 1;
  // The window is detached first when it shows this menu, so it never keeps a handle that
  // DestroyMenu has just freed.
  if (platform::GetMenu(mainWindow->window) == menuBar.menu) platform::SetMenu(mainWindow->window, nullptr);
  platform::DestroyMenu(menuBar.menu);
  menuBar.menu = platform::CreateMenu();
  // The window's own copy of the handle is kept in step with menuBar.menu.
  mainWindow->menu = menuBar.menu;
}

// Each new popup goes to position 0 of the target, so the newest insert stands first; the handle
// is returned so the caller can fill it.
platform::MenuHandle NewPopup(platform::MenuHandle target, const std::string& caption) {
  platform::MenuHandle popup = platform::CreatePopupMenu();
  platform::InsertMenu(target, 0, platform::MF_BYPOSITION | platform::MF_POPUP, reinterpret_cast<uintptr_t>(popup),
                       caption);
  return popup;
}

// Reads caption, item word and an optional depth; reports kInsertWithoutReset unless resetmenu has
// run.
void CommandInsertMenu() {
  if (!menuBar.scriptMenuBar) ReportError(kCaptionError, kInsertWithoutReset);
  std::string caption;
  ReadStringExpr(caption);
  ExpectComma();
  char item[256];
  ReadCommandName(item);
  platform::MenuHandle target = menuBar.menu;
  // A third operand gives the depth: depth 2 walks bar → first popup → its first popup, and
  // position 0 is always the latest insert.
  if (SkipBlanks() == ',') {
    ++script.scriptPos;
    // GetSubMenu gives null when position 0 is not a popup, which ends the walk with no target.
    for (int32_t depth = EvalNumExpr(); depth > 0 && target; --depth) target = platform::GetSubMenu(target, 0);
  }
  const std::string word = item;
  // Set before the depth check, so the flag holds even when the item is later dropped.
  if (word == "textspeed") textWindow.textSpeedMenuOn = 1;
  // Case is ignored: "fUll" and "FULL" both give kFull; "font" and "sub" give -1.
  const int32_t command = menuKeywordTable.LookupMenuKeyword(item);
  // Checked before the target test, so a bad word is reported even at a depth that leads nowhere.
  if (command == -1 && word != "font" && word != "sub") ReportError(kCaptionError, kBadMenuItem);
  // A depth that leads to no popup leaves the item out.
  if (!target) return;
  // A keyword item carries its command number as its identifier, which is what a pick of it posts
  // in WM_COMMAND.
  if (command != -1) {
    platform::InsertMenu(target, 0, platform::MF_BYPOSITION | platform::MF_STRING, static_cast<uintptr_t>(command),
                         caption);
  } else if (word == "font") {
    platform::MenuHandle popup = NewPopup(target, caption);
    platform::InsertMenu(popup, 0, platform::MF_BYPOSITION | platform::MF_STRING | platform::MF_CHECKED | platform::MF_RADIOCHECK,
                         menu_command::kDefaultFont, kDefaultItem);
    menuBar.customMenu = popup;
    FillFontMenu(popup);
  } else {
    NewPopup(target, caption);
  }
}

// The bar is not touched here; the two flags only record that it has been removed and reset.
void CommandDeleteMenu() {
  inputFlags.menuBarDeleted = 1;
  menuBar.menuBarReset = 1;
}

// Position counts from the bar's left end as it stands now; a negative one does nothing.
void CommandKillMenu() {
  const int32_t position = EvalNumExpr();
  if (position < 0) return;
  platform::DeleteMenu(menuBar.menu, static_cast<unsigned>(position), platform::MF_BYPOSITION);
  platform::DrawMenuBar(mainWindow->window);
}

// The command is posted between two runs of the pump, so it has been carried
// out when the statement ends.
template <unsigned Command>
void IssueMenuCommand() {
  // Each round dispatches a message after a sleep, then sleeps a further 1 ms.
  auto pump = [] {
    for (int i = 0; i < kMenuCommandPumps; ++i) {
      mainWindow->PumpMessageAfterSleep();
      platform::Sleep(1);
    }
  };
  pump();
  // Posted, not sent: the message waits in the queue until the second pump dispatches it.
  platform::PostMessage(mainWindow->window, platform::WM_COMMAND, Command, 0);
  pump();
}

// Same before-and-after pumping as IssueMenuCommand, but with PumpMessageOrSleep and no extra
// Sleep(1) per round.
void CommandMenuCdOff() {
  for (int i = 0; i < kMenuCommandPumps; ++i) mainWindow->PumpMessageOrSleep();
  platform::PostMessage(mainWindow->window, platform::WM_COMMAND, menu_command::kCdOff, 0);
  for (int i = 0; i < kMenuCommandPumps; ++i) mainWindow->PumpMessageOrSleep();
}

// Script names bound to handlers; each menu_* entry is a template instance whose argument is the
// command it posts.
const CommandBinding kMenuCommands[] = {
    {"resetmenu", CommandResetMenu},
    {"insertmenu", CommandInsertMenu},
    {"deletemenu", CommandDeleteMenu},
    {"killmenu", CommandKillMenu},
    {"menu_full", IssueMenuCommand<menu_command::kFull>},
    {"menu_window", IssueMenuCommand<menu_command::kWindow>},
    {"menu_click_page", IssueMenuCommand<menu_command::kClickPage>},
    {"menu_click_def", IssueMenuCommand<menu_command::kClickDefault>},
    {"menu_automode", IssueMenuCommand<menu_command::kAuto>},
    {"menu_dwavvol", IssueMenuCommand<menu_command::kVoiceVolume>},
    {"menu_cd_on", IssueMenuCommand<menu_command::kCdOn>},
    {"menu_cd_off", CommandMenuCdOff},
    {"menu_end", IssueMenuCommand<menu_command::kEnd>},
};

}  // namespace

extern const CommandBindings menuCommands = kMenuCommands;
