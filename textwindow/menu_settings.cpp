// The menu look's one instance and the question table, which holds the
// engine's own yes/no box and slot menus.
#include "textwindow/menu_dialog_seams.h"
#include "textwindow/menu_dialogs.h"
#include "textwindow/menu_settings.h"

MenuSettings menuSettings;

MenuDialogSeams menuDialogSeams = {
    .askYesNo = AskYesNo,
    .chooseSaveSlot = ChooseSaveSlot,
};
