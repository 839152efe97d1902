// Dialogs: a window of controls made from a template, run modally on the
// shared loop (DialogBox) or left open (CreateDialog). Controls notify the
// dialog procedure with posted WM_COMMAND, WM_HSCROLL and WM_VSCROLL whose
// lParam is the control; changes made through messages notify nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"
#include "platform/types.h"

namespace platform {

enum class ControlKind { Button, DefaultButton, CheckBox, RadioButton, Static, Edit, ListBox, ComboBox, Trackbar };

// Control styles that matter here.
constexpr uint32_t TBS_VERT = 0x0002;      // trackbar: vertical, minimum at the top
constexpr uint32_t ES_MULTILINE = 0x0004;  // edit: several lines
constexpr uint32_t ES_READONLY = 0x0800;
constexpr uint32_t WS_GROUP = 0x00020000;  // radio button: starts a group

struct ControlTemplate {
  ControlKind kind = ControlKind::Static;
  int id = 0;
  std::string textSjis;
  Rect rect;  // dialog units: x, y, right, bottom
  uint32_t style = 0;
};

struct DialogTemplate {
  std::string captionSjis;
  int width = 0;  // dialog units
  int height = 0;
  std::vector<ControlTemplate> controls;
};

// Dialog units to pixels, the base units of the dialog font.
constexpr int kDialogBaseX = 6;
constexpr int kDialogBaseY = 13;
inline int DialogUnitsToPixelsX(int units) { return units * kDialogBaseX / 4; }
inline int DialogUnitsToPixelsY(int units) { return units * kDialogBaseY / 8; }

// Sends WM_INITDIALOG (lParam = initParam), then runs the modal loop with the
// owner disabled until EndDialog; returns EndDialog's result. Esc and the
// close box arrive as WM_COMMAND(IDCANCEL), Enter as the default button.
intptr_t DialogBox(WindowHandle owner, const DialogTemplate& dialogTemplate, WindowProc procedure,
                   LParam initParam = 0);
// A modeless dialog, shown at once; its messages go through the pumps.
WindowHandle CreateDialog(WindowHandle owner, const DialogTemplate& dialogTemplate, WindowProc procedure,
                          LParam initParam = 0);
// Ends a modal dialog once its procedure returns (a modeless one is destroyed).
bool EndDialog(WindowHandle dialog, intptr_t result);
bool IsDialog(WindowHandle window);
// The dialogs open now, innermost last (what tests and scripted input drive).
std::vector<WindowHandle> OpenDialogs();

WindowHandle GetDlgItem(WindowHandle dialog, int id);
int GetDlgCtrlID(WindowHandle control);
LResult SendDlgItemMessage(WindowHandle dialog, int id, uint32_t message, WParam wParam, LParam lParam);
// Shift-JIS text of a control (or a dialog's caption).
std::string GetDlgItemText(WindowHandle dialog, int id);
void SetDlgItemText(WindowHandle dialog, int id, std::string_view textSjis);
void SetFocus(WindowHandle control);

constexpr unsigned SWP_NOSIZE = 0x0001;
constexpr unsigned SWP_NOMOVE = 0x0002;
constexpr unsigned SWP_NOZORDER = 0x0004;
// Moves or sizes a dialog (pixels, the outer size); other windows ignore it.
bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, unsigned flags);
// Places a control of a dialog at `pixels` of the dialog's client area.
bool MoveDlgItem(WindowHandle control, const Rect& pixels);
// Pixels per logical inch of the display (LOGPIXELSX and LOGPIXELSY alike):
// 96 times the monitor's scale.
int LogPixels();

// Text messages (any window with text).
constexpr uint32_t WM_SETTEXT = 0x000C;
constexpr uint32_t WM_GETTEXT = 0x000D;         // wParam = buffer size, lParam = char*
constexpr uint32_t WM_GETTEXTLENGTH = 0x000E;
// Buttons.
constexpr uint32_t BM_GETCHECK = 0x00F0;
constexpr uint32_t BM_SETCHECK = 0x00F1;
constexpr WParam BST_UNCHECKED = 0;
constexpr WParam BST_CHECKED = 1;
constexpr unsigned BN_CLICKED = 0;
// Edit fields.
constexpr uint32_t EM_SETSEL = 0x00B1;
constexpr uint32_t EM_LIMITTEXT = 0x00C5;
constexpr unsigned EN_CHANGE = 0x0300;
// Combo boxes (drop-down lists).
constexpr uint32_t CB_ADDSTRING = 0x0143;
constexpr uint32_t CB_DELETESTRING = 0x0144;
constexpr uint32_t CB_GETCOUNT = 0x0146;
constexpr uint32_t CB_GETCURSEL = 0x0147;
constexpr uint32_t CB_GETLBTEXT = 0x0148;
constexpr uint32_t CB_GETLBTEXTLEN = 0x0149;
constexpr uint32_t CB_INSERTSTRING = 0x014A;
constexpr uint32_t CB_RESETCONTENT = 0x014B;
constexpr uint32_t CB_SETCURSEL = 0x014E;
constexpr unsigned CBN_SELCHANGE = 1;
constexpr LResult CB_ERR = -1;
// List boxes.
constexpr uint32_t LB_ADDSTRING = 0x0180;
constexpr uint32_t LB_INSERTSTRING = 0x0181;
constexpr uint32_t LB_DELETESTRING = 0x0182;
constexpr uint32_t LB_RESETCONTENT = 0x0184;
constexpr uint32_t LB_SETCURSEL = 0x0186;
constexpr uint32_t LB_GETCURSEL = 0x0188;
constexpr uint32_t LB_GETTEXT = 0x0189;
constexpr uint32_t LB_GETTEXTLEN = 0x018A;
constexpr uint32_t LB_GETCOUNT = 0x018B;
constexpr unsigned LBN_SELCHANGE = 1;
constexpr LResult LB_ERR = -1;
// Trackbars: the range packs the minimum in the low and the maximum in the
// high 16 bits; notifications carry TB_THUMBTRACK and the position.
constexpr uint32_t TBM_GETPOS = WM_USER;
constexpr uint32_t TBM_GETRANGEMIN = WM_USER + 1;
constexpr uint32_t TBM_GETRANGEMAX = WM_USER + 2;
constexpr uint32_t TBM_SETPOS = WM_USER + 5;
constexpr uint32_t TBM_SETRANGE = WM_USER + 6;
constexpr unsigned TB_THUMBPOSITION = 4;
constexpr unsigned TB_THUMBTRACK = 5;
constexpr unsigned TB_ENDTRACK = 8;

}  // namespace platform
