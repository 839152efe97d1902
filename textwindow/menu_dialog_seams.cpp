// The yes/no box and the slot menus in the system menu's question table, and
// the full start's menu look step, chained behind what other subsystems bound.
#include "textwindow/menu_dialog_seams.h"
#include "textwindow/menu_dialogs.h"
#include "textwindow/menu_settings.h"

void ApplyMenuFullStartDefaults() { menuSettings = MenuSettings{}; }

void BindMenuDialogSeams() {
}
