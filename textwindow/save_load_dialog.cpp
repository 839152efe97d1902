// "IDD_SAVELOADDIALOG": the save/load dialog `systemcall savedlg` and
// `loaddlg` open. Its list stays empty and OK saves or loads nothing; the
// caption and the OK button say which form it is.
#include "core/main_window.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "textwindow/system_menu.h"
#include "textwindow/texts.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;

// The list box's control id. Nothing ever fills it.
constexpr int kSlotList = 1004;

// RunSaveLoadDialog sets this before the dialog opens, and the procedure reads it at
// WM_INITDIALOG.
bool saveDialogIsSave = true;

ControlTemplate Control(ControlKind kind, int id, const char* text, int x, int y, int w, int h) {
  return ControlTemplate{kind, id, text, platform::Rect{x, y, x + w, y + h}, 0};
}

// The template is built once, with a placeholder caption. The real caption and the OK label are
// set per use at initialisation.
const platform::DialogTemplate& SaveLoadDialogTemplate() {
  static const platform::DialogTemplate dialog{
      kTemplateCaption, 119, 115,
      {Control(ControlKind::DefaultButton, platform::IDOK, "OK", 7, 95, 50, 14),
       Control(ControlKind::Button, platform::IDCANCEL, kCancelText, 61, 95, 50, 14),
       Control(ControlKind::ListBox, kSlotList, "", 7, 7, 105, 84)}};
  return dialog;
}

platform::LResult SaveLoadDialogProc(platform::WindowHandle dialog, uint32_t message, platform::WParam wParam,
                                     platform::LParam) {
  // The caption and the OK text are the only things that differ between the save and load forms.
  if (message == platform::WM_INITDIALOG) {
    platform::SetWindowText(dialog, saveDialogIsSave ? kSaveCaption : kLoadCaption);
    platform::SetDlgItemText(dialog, platform::IDOK, saveDialogIsSave ? kSaveButton : kLoadButton);
    return 0;
  }
  if (message != platform::WM_COMMAND) return 0;
  const unsigned id = platform::LoWord(wParam);
  // OK and Cancel both close the dialog with result 0, so the caller cannot tell them apart.
  if (id != static_cast<unsigned>(platform::IDOK) && id != static_cast<unsigned>(platform::IDCANCEL)) return 0;
  platform::EndDialog(dialog, 0);
  return 1;
}

}  // namespace

// DialogBox is modal, so this returns only after OK or Cancel.
void RunSaveLoadDialog(bool save) {
  saveDialogIsSave = save;
  platform::DialogBox(mainWindow->window, SaveLoadDialogTemplate(), SaveLoadDialogProc);
}
