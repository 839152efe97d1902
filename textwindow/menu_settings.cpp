// The menu look's one instance and the question table's "cancelled" answers.
#include "textwindow/menu_dialog_seams.h"
#include "textwindow/menu_settings.h"

MenuSettings menuSettings;

MenuDialogSeams menuDialogSeams = {
    .askYesNo = [](const char*) { return -1; },
    .chooseSaveSlot = [](int, char* label) {
      label[0] = '\0';
      return -1;
    },
};
