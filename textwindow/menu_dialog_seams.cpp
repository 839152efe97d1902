// The yes/no box and the slot menus in the system menu's question table, and
// the full start's menu look step, chained behind what other subsystems bound.
#include "core/shell_seams.h"
#include "textwindow/menu_dialog_seams.h"
#include "textwindow/menu_dialogs.h"
#include "textwindow/menu_settings.h"

namespace {

void (*previousFullStart)() = nullptr;

void FullStartWithMenuLook() {
  if (previousFullStart) previousFullStart();
  ApplyMenuFullStartDefaults();
}

}  // namespace

void ApplyMenuFullStartDefaults() { menuSettings = MenuSettings{}; }

void BindMenuDialogSeams() {
  ChainShellStep(shellSeams.applyFullStartDefaults, FullStartWithMenuLook, &previousFullStart);
}
