// Menus, dialogs and text fields without a display: they exist as the core's
// models; scripted events open, pick and close menus, answer dialogs, set
// their controls and type into the focused text field.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/dialog.h"
#include "platform/dialog_model.h"
#include "platform/encoding.h"
#include "platform/gamepad.h"
#include "platform/headless/headless_internal.h"
#include "platform/headless/virtual_clock.h"
#include "platform/input.h"
#include "platform/menu_model.h"
#include "platform/message_box.h"
#include "platform/queue_internal.h"
#include "platform/text_field.h"

namespace platform {
namespace headless {

struct PendingAnswer {
  Window* dialog;
  uint64_t atMicros;
  ScriptedEvent line;
};

struct Services {
  bool menuOpen = false;  // the bar, opened by a key or a "menu open" event
  std::vector<PendingAnswer> answers;
  bool padAttached = false;  // from the first "pad" line on
  GamepadState pad;
  bool dialogKeyHeld = false;  // a dialog took the key now held, and takes its release
};

Services& V() {
  static Services services;
  return services;
}

void SetMenuOpen(bool open) {
  auto& v = V();
  if (v.menuOpen == open) return;
  v.menuOpen = open;
  core::NoteMenuOpen(open);
}

namespace {

void SetScriptedGamepad(unsigned buttons, int x, int y) {
  auto& v = V();
  v.padAttached = true;
  v.pad.x = x;
  v.pad.y = y;
  for (int i = 0; i < 8; ++i) v.pad.buttons[i] = (buttons >> i) & 1 ? 128 : 0;
}

// Removes the last character (one or two bytes) of Shift-JIS text.
void EraseLastCharacter(std::string* text) {
  size_t i = 0, last = 0;
  while (i < text->size()) {
    last = i;
    i += IsSjisLeadByte(static_cast<unsigned char>((*text)[i])) && i + 1 < text->size() ? 2 : 1;
  }
  if (!text->empty()) text->resize(last);
}

void SetControl(Window* dialog, const ScriptedEvent& e) {
  Window* control = GetDlgItem(dialog, e.id);
  ControlState* c = core::ControlOf(control);
  if (!c) return;
  switch (c->kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton:
      core::OnControlClicked(control);
      break;
    case ControlKind::Edit:
      core::OnControlText(control, Utf8ToCp932(e.text));
      break;
    default:
      core::OnControlValue(control, std::atoi(e.text.c_str()));
      break;
  }
}

// The engine's open input field: the edit box of the innermost dialog or the
// focused text field, when marked so.
Window* OpenInputField(Window* mainWindow) {
  std::vector<WindowHandle> open = OpenDialogs();
  if (!open.empty()) {
    for (Window* control : open.back()->dialog->controls)
      if (control->control->inputField) return control;
    return nullptr;
  }
  Window* field = FocusedTextField(mainWindow);
  return field && field->control->inputField ? field : nullptr;
}

// "text STRING": the open input field gets STRING and Enter; without one the
// text is typed on at the end of the focused text field. Text with a
// character Shift-JIS cannot hold is refused as the real field refuses it.
void TypeText(Window* mainWindow, const std::string& textUtf8) {
  Window* input = OpenInputField(mainWindow);
  Window* field = input ? input : FocusedTextField(mainWindow);
  if (!field) return;
  std::optional<std::string> sjis = Utf8ToCp932Strict(textUtf8);
  if (!sjis) {
    core::RefuseUnmappableInput(field);
    return;
  }
  if (!input) {
    core::OnControlText(field, field->control->textSjis + *sjis);
    return;
  }
  core::OnControlText(field, *sjis);
  if (input->owner->isDialog) {
    core::OnDialogEnter(input->owner);
  } else {
    core::OnKey(mainWindow, VK_RETURN, true, '\r');
    core::OnKey(mainWindow, VK_RETURN, false, 0);
  }
}

// A modal dialog has the keyboard: Esc is its Cancel button and Enter its
// default button, as the desktop's dialog manager makes them. True when the
// dialog took the key; the game then sees neither it nor its release.
bool DialogKey(const ScriptedEvent& e, bool release) {
  auto& v = V();
  if (release || e.kind == ScriptedEvent::Kind::KeyUp) return std::exchange(v.dialogKeyHeld, false);
  Window* dialog = ShownModalDialog();
  if (!dialog || e.keys.size() != 1) return false;
  if (e.keys[0] == VK_ESCAPE) core::OnDialogCancel(dialog);
  else if (e.keys[0] == VK_RETURN) core::OnDialogEnter(dialog);
  else return false;
  v.dialogKeyHeld = true;
  return true;
}

}  // namespace

bool FireServiceEvent(Window* mainWindow, const ScriptedEvent& e, bool release) {
  using Kind = ScriptedEvent::Kind;
  auto& v = V();
  switch (e.kind) {
    case Kind::Menu:
      if (e.menuAction == ScriptedEvent::MenuAction::Open) {
        if (IsMenuBarShown(mainWindow)) SetMenuOpen(true);
      } else {
        SetMenuOpen(false);
        if (e.menuAction == ScriptedEvent::MenuAction::Pick) core::PickMenuItem(mainWindow, static_cast<unsigned>(e.id));
      }
      return true;
    case Kind::Pad:
      SetScriptedGamepad(e.padButtons, e.x, e.y);
      return true;
    case Kind::Text:
      TypeText(mainWindow, e.text);
      return true;
    case Kind::Control: {
      std::vector<WindowHandle> open = OpenDialogs();
      if (!open.empty()) SetControl(open.back(), e);
      return true;
    }
    case Kind::Key:
    case Kind::KeyDown:
    case Kind::KeyUp:
    case Kind::Click:
    case Kind::RightClick:
      if (v.menuOpen) {
        // An open menu takes the keyboard and the mouse; Esc or a click closes it.
        bool esc = std::find(e.keys.begin(), e.keys.end(), VK_ESCAPE) != e.keys.end();
        if (!release && (esc || e.kind == Kind::Click || e.kind == Kind::RightClick)) SetMenuOpen(false);
        return true;
      }
      if (e.kind != Kind::Click && e.kind != Kind::RightClick && DialogKey(e, release)) return true;
      // A focused text field types the key's character, or takes one back
      // for Backspace; the key messages still go to the field's procedure.
      if (Window* field = FocusedTextField(mainWindow); field && !release && e.kind != Kind::KeyUp && !e.keys.empty()) {
        std::string text = field->control->textSjis;
        bool shift = std::find(e.keys.begin(), e.keys.end(), VK_SHIFT) != e.keys.end();
        bool ctrl = std::find(e.keys.begin(), e.keys.end(), VK_CONTROL) != e.keys.end();
        uint32_t typed = core::CharacterForKey(e.keys.back(), shift, ctrl);
        if (e.keys.back() == VK_BACK) EraseLastCharacter(&text);
        else if (typed >= 0x20 && typed < 0x7F) text.push_back(static_cast<char>(typed));
        core::OnControlText(field, text);
      }
      return false;
    default:
      return false;
  }
}

void FireDueDialogAnswers(uint64_t nowMicros) {
  auto& answers = V().answers;
  for (size_t i = 0; i < answers.size();) {
    PendingAnswer a = answers[i];
    if (a.atMicros > nowMicros || !AnswerDue(a.line)) {
      ++i;
      continue;
    }
    answers.erase(answers.begin() + static_cast<std::ptrdiff_t>(i));
    RemoveWakeTime(a.atMicros);
    NoteAnswerGiven(a.line);
    if (!IsDialog(a.dialog)) continue;
    // As a press of the dialog's OK or Cancel button.
    Window* button = GetDlgItem(a.dialog, a.line.answer);
    PostMessage(a.dialog, WM_COMMAND, MakeWParam(static_cast<unsigned>(a.line.answer), BN_CLICKED),
                reinterpret_cast<LParam>(button));
  }
}

}  // namespace headless

namespace backend {

void RefreshNativeMenu(Window* window) {
  if (!IsMenuBarShown(window)) headless::SetMenuOpen(false);
}

void OpenNativeMenuBar(Window*) { headless::SetMenuOpen(true); }

void CreateNativeDialog(Window* dialog) {
  auto e = headless::TakeNextAnswer();
  if (!e) return;
  if (e->answer != IDOK && e->answer != IDCANCEL) {
    headless::NoteAnswerGiven(*e);  // taken, and answers nothing
    return;
  }
  uint64_t at = e->next ? headless::VirtualNow() : std::max(headless::VirtualNow(), headless::ScriptMicros(*e));
  headless::V().answers.push_back(headless::PendingAnswer{dialog, at, *e});
  headless::AddWakeTime(at);
}

void DestroyNativeDialog(Window* dialog) {
  auto& answers = headless::V().answers;
  for (size_t i = 0; i < answers.size();) {
    if (answers[i].dialog == dialog) {
      headless::RemoveWakeTime(answers[i].atMicros);
      headless::NoteAnswerGiven(answers[i].line);  // the dialog took it with it
      answers.erase(answers.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void ShowNativeDialog(Window* dialog, bool show) { dialog->visible = show; }
void PlaceNativeDialog(Window*) {}
void SyncNativeControl(Window*) {}

void FocusNativeControl(Window* control) {
  if (IsTextField(control)) core::NoteTextFieldFocus(control, true);
}

void CreateNativeTextField(Window*, const std::string&, int, int) {}
int NativeLogPixels() { return 96; }
void DestroyNativeTextField(Window*) {}

}  // namespace backend
// The scripted pad: attached from the first "pad" event on.
bool ReadGamepad(GamepadState* state) {
  const auto& v = headless::V();
  *state = v.padAttached ? v.pad : GamepadState{};
  return v.padAttached;
}

void ReleaseGamepad() {}

}  // namespace platform
