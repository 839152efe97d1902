// The right-click commands: `rmenu` (the system menu's entries), `rgosub`,
// `rlookback` and `roff` (other right-click actions), `rmode` (the right
// click on or off) and `systemcall` (one item of the menu from the script);
// and the system menu's entries in the click waits', the save's and the
// start's seams.
#include <cstring>
#include <string>

#include "core/error_captions.h"
#include "core/main_window.h"
#include "core/menu_command_ids.h"
#include "core/report_error.h"
#include "core/save_state_seams.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "platform/messages.h"
#include "textwindow/right_click_settings.h"
#include "textwindow/system_menu.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"
#include "textwindow/wait_modes.h"

namespace {

// No item: systemcall's automode, which only posts the menu command.
constexpr int kNoItem = -100;

// A script keyword and the item code it selects; ReadKeyword searches tables of these in order.
struct Keyword {
  const char* name;
  int code;
};

// rmenu accepts lookback2, which maps to kMenuItemClearPage, and end. It does not accept savedlg,
// loaddlg or rmenu.
constexpr Keyword kRmenuKeywords[] = {
    {"lookback", kMenuItemLookback}, {"windowerase", kMenuItemWindowErase}, {"load", kMenuItemLoad},
    {"save", kMenuItemSave},         {"reset", kMenuItemReset},             {"skip", kMenuItemSkip},
    {"lookback2", kMenuItemClearPage}, {"resetdlg", kMenuItemResetDialog}, {"end", kMenuItemEnd},
};

// systemcall adds rmenu (the right-click action, -1), the two dialogs and automode (kNoItem). It
// has no lookback2 or end.
constexpr Keyword kSystemcallKeywords[] = {
    {"rmenu", kMenuItemRightClick}, {"lookback", kMenuItemLookback},   {"windowerase", kMenuItemWindowErase},
    {"load", kMenuItemLoad},        {"save", kMenuItemSave},           {"reset", kMenuItemReset},
    {"skip", kMenuItemSkip},        {"savedlg", kMenuItemSaveDialog}, {"loaddlg", kMenuItemLoadDialog},
    {"resetdlg", kMenuItemResetDialog}, {"automode", kNoItem},
};

// The keyword at the cursor (a word, any letter case) looked up in `table`;
// an unknown one ends the run with `message`.
template <size_t N>
int ReadKeyword(const Keyword (&table)[N], const char* message) {
  SkipBlanks();
  char name[256];
  ReadCommandName(name);
  // strcmp is exact, so lookback and lookback2 are distinct keys, and the first matching entry
  // wins.
  for (const Keyword& k : table) {
    if (std::strcmp(name, k.name) == 0) return k.code;
  }
  ReportError(kCaptionError, message);
}

// Reads caption, keyword pairs until a pair is not followed by a comma. Slots are filled from
// zero, so a second rmenu replaces the earlier list rather than adding to it.
void CommandRmenu() {
  RightClickSettings& rc = rightClickSettings;
  rc.rightClickMode = kRightClickMenu;
  int count = 0;
  for (;;) {
    SkipBlanks();
    std::string caption;
    ReadStringExpr(caption);
    ExpectComma();
    const int code = ReadKeyword(kRmenuKeywords, kBadRmenuKeyword);
    // The capacity check comes after the caption and keyword are read, so a pair past
    // kRightMenuCapacity ends the run before any slot is written.
    if (count >= kRightMenuCapacity) ReportError(kCaptionError, kTooManyRmenuEntries);
    rc.rightMenuEntries[count] = caption;
    rc.rightMenuCodes[count] = code;
    ++count;
    // The count is stored on every pass, so it matches the filled slots even if a later pair ends
    // the run.
    rc.rightMenuCount = count;
    // Only a comma continues the list; it is consumed here. Any other byte is left for the
    // interpreter.
    if (SkipBlanks() != ',') break;
    ++scriptPos;
  }
}

void CommandRgosub() {
  // The label is parsed before the mode is switched, so the mode changes only once the label has
  // been read.
  ParseLabelArg(rightClickSettings.rightGosubLabel);
  rightClickSettings.rightClickMode = kRightClickSubroutine;
}

void CommandRlookback() { rightClickSettings.rightClickMode = kRightClickLookback; }

void CommandRoff() { rightClickSettings.rightClickMode = kRightClickOff; }

// The number is stored as given, with no range check. Save state captures and restores this value
// through BindSystemMenuSeams.
void CommandRmode() { rightClickSettings.rightClickMenuMode = EvalNumExpr(); }

// Skips blanks and looks at the next byte without consuming it. A ':' or ';' counts as a statement
// end, as do a line break and the end of text.
bool AtStatementEnd() {
  const int c = SkipBlanks();
  return c == '\0' || c == '\n' || c == '\r' || c == ':' || c == ';';
}

void CommandSystemcall() {
  const int code = ReadKeyword(kSystemcallKeywords, kBadSystemcallKeyword);
  // The savedlg operand and an optional trailing comma are parsed only to move the cursor past
  // them.
  if (code == kMenuItemSaveDialog && !AtStatementEnd()) {
    // A file name operand follows savedlg; nothing reads it.
    std::string unused;
    ReadStringExpr(unused);
    if (SkipBlanks() == ',') ++scriptPos;
  }
  // automode posts the auto command to the main window and returns at once. It does not run the
  // menu and does not touch systemCallPending or gameLoaded.
  if (code == kNoItem) {
    platform::PostMessage(mainWindow->window, platform::WM_COMMAND, menu_command::kAuto, 0);
    return;
  }
  platform::Message message;
  // Queued left-button-up messages are discarded before the menu runs, so the menu's input does
  // not receive them.
  while (platform::PeekMessage(&message, nullptr, platform::WM_LBUTTONUP, platform::WM_LBUTTONUP,
                               platform::PM_REMOVE)) {
  }
  RightClickSettings& rc = rightClickSettings;
  // The flag is 1 only while RunSystemMenu runs, so code it reaches can tell a systemcall from a
  // right click.
  rc.systemCallPending = 1;
  RunSystemMenu(code);
  rc.systemCallPending = 0;
  // A reset chosen in the menu is applied here, after the flag is cleared. gameLoaded is then
  // cleared in every case.
  if (resetPending) interpreterSeams.resetEngine();
  textWindow.gameLoaded = 0;
}

// Binds the six commands by name; the table is exported below as systemMenuCommands.
const CommandBinding kSystemMenuCommands[] = {
    {"rmenu", CommandRmenu},   {"rgosub", CommandRgosub}, {"rlookback", CommandRlookback},
    {"roff", CommandRoff},     {"rmode", CommandRmode},   {"systemcall", CommandSystemcall},
};


}  // namespace

extern const CommandBindings systemMenuCommands = kSystemMenuCommands;

void BindSystemMenuSeams() {
  clickWaitSeams.runSystemMenu = RunSystemMenu;
  // The click waits get a pointer, so later rgosub, rlookback or roff changes are seen without
  // binding again.
  clickWaitSeams.rightClickMode = &rightClickSettings.rightClickMode;
  saveStateSeams.rightClickMenu = {
      .captureMode = [] { return rightClickSettings.rightClickMenuMode; },
      .restoreMode = [](int32_t mode) { rightClickSettings.rightClickMenuMode = mode; },
  };
}

// An engine reset restores menu mode 1 and clears the pending flag. The right-click action and the
// menu entries are kept.
void ResetSystemMenuForEngine() {
  rightClickSettings.rightClickMenuMode = 1;
  rightClickSettings.systemCallPending = 0;
}

// A full start makes the right click hide the window; the menu entries are not touched.
void ApplySystemMenuFullStartDefaults() {
  rightClickSettings.rightClickMode = kRightClickHideWindow;
}
