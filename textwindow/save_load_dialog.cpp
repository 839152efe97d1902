// "IDD_SAVELOADDIALOG": the save/load dialog `systemcall savedlg` and
// `loaddlg` open. Its list stays empty and OK saves or loads nothing; the
// caption and the OK button say which form it is.
#include "core/main_window.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "textwindow/system_menu.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;

constexpr int kSlotList = 1004;
constexpr const char* kSaveCaption = "\x83Z\x81[\x83u\x83\x81\x83j\x83\x85\x81[";      // セーブメニュー
constexpr const char* kSaveButton = "\x83Z\x81[\x83u";                                  // セーブ
constexpr const char* kLoadCaption = "\x83\x8D\x81[\x83h\x83\x81\x83j\x83\x85\x81[";   // ロードメニュー
constexpr const char* kLoadButton = "\x83\x8D\x81[\x83h";                               // ロード
// セーブロード（変更される）
constexpr const char* kTemplateCaption =
    "\x83Z\x81[\x83u\x83\x8D\x81[\x83h\x81i\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xE9\x81j";
constexpr const char* kCancelText = "\xB7\xAC\xDD\xBE\xD9";  // ｷｬﾝｾﾙ

bool saveDialogIsSave = true;

ControlTemplate Control(ControlKind kind, int id, const char* text, int x, int y, int w, int h) {
  return ControlTemplate{kind, id, text, platform::Rect{x, y, x + w, y + h}, 0};
}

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
  if (message == platform::WM_INITDIALOG) {
    platform::SetWindowText(dialog, saveDialogIsSave ? kSaveCaption : kLoadCaption);
    platform::SetDlgItemText(dialog, platform::IDOK, saveDialogIsSave ? kSaveButton : kLoadButton);
    return 0;
  }
  if (message != platform::WM_COMMAND) return 0;
  const unsigned id = platform::LoWord(wParam);
  if (id != static_cast<unsigned>(platform::IDOK) && id != static_cast<unsigned>(platform::IDCANCEL)) return 0;
  platform::EndDialog(dialog, 0);
  return 1;
}

}  // namespace

void RunSaveLoadDialog(bool save) {
  saveDialogIsSave = save;
  platform::DialogBox(mainWindow->window, SaveLoadDialogTemplate(), SaveLoadDialogProc);
}
