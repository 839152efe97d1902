// Dialogs without a display: a template's controls as models, set through
// messages without any notification, set by scripted input with the
// notifications the procedure expects (lParam = the control), and ended by
// "answer ok|cancel" while the owner stays disabled and its timers run.
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/headless/headless_config.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "tests/platform/scripted_window.h"

namespace {

using namespace platform;
using Kind = headless::ScriptedEvent::Kind;

// The control ids that the template in Settings gives its controls and that SettingsProc addresses
// through SendDlgItemMessage; the two must agree for the procedure to reach each control.
constexpr int kVolume = 10, kDrive = 11, kSound = 12, kFast = 13, kSlow = 14, kName = 15, kPrompt = 16;

// What one DialogBox call leaves behind for the test to check after it returns, filled in by
// OwnerProc and SettingsProc; Start resets it to these defaults before each test, so nothing
// carries over from an earlier test.
struct Seen {
  std::vector<Message> notifications;  // what reached the dialog procedure
  // Counts the owner's WM_TIMER messages, including those dispatched while the dialog's modal loop
  // runs.
  int ownerTimers = 0;
  // Sampled inside WM_INITDIALOG and starting true, so a false value shows the owner was disabled
  // while the dialog was open.
  bool ownerEnabledInside = true;
  // -1 stays only if neither OK nor Cancel arrived to read the controls back, which tells that
  // apart from a real position or index 0.
  int volume = -1, drive = -1;
  bool sound = false, fast = false, slow = false;
  std::string name;
} seen;

// Global because the free procedures need it; Start sets it and TearDown closes it.
WindowHandle owner = nullptr;

// Counts timer ticks and leaves every message, timers included, to the default procedure.
LResult OwnerProc(WindowHandle window, uint32_t id, WParam w, LParam l) {
  if (id == WM_TIMER) ++seen.ownerTimers;
  return DefWindowProc(window, id, w, l);
}

// WM_INITDIALOG sets the controls through messages, which the tests expect to raise no
// notifications; WM_COMMAND and WM_VSCROLL are recorded in order; an OK or Cancel command reads
// every control back into seen and ends the dialog with that button's id.
LResult SettingsProc(WindowHandle dialog, uint32_t id, WParam w, LParam l) {
  switch (id) {
    case WM_INITDIALOG:
      // The range is set before the position so that 40 lies inside 0..100.
      SendDlgItemMessage(dialog, kVolume, TBM_SETRANGE, 1, MakeLParam(0, 100));
      SendDlgItemMessage(dialog, kVolume, TBM_SETPOS, 1, 40);
      SendDlgItemMessage(dialog, kDrive, CB_ADDSTRING, 0, reinterpret_cast<LParam>("/dev/sr0"));
      SendDlgItemMessage(dialog, kDrive, CB_ADDSTRING, 0, reinterpret_cast<LParam>("/dev/sr1"));
      // Inserting "none" at index 0 after the two appends shifts them to rows 1 and 2, so the list
      // reads none, first device, second device.
      SendDlgItemMessage(dialog, kDrive, CB_INSERTSTRING, 0, reinterpret_cast<LParam>("none"));
      // Row 1 is the first appended device after the insert; the cancel test expects drive 1 back
      // untouched.
      SendDlgItemMessage(dialog, kDrive, CB_SETCURSEL, 1, 0);
      SendDlgItemMessage(dialog, kSound, BM_SETCHECK, BST_CHECKED, 0);
      // Fast starts checked; the scripted click on Slow must clear it, because both radio buttons
      // sit in the group that WS_GROUP on Fast begins.
      SendDlgItemMessage(dialog, kFast, BM_SETCHECK, BST_CHECKED, 0);
      SetDlgItemText(dialog, kName, "\x96\xbc");  // 名
      // Sampled here because the owner must already be disabled by the time WM_INITDIALOG runs.
      seen.ownerEnabledInside = IsWindowEnabled(owner);
      return 1;
    case WM_COMMAND:
    case WM_VSCROLL:
      seen.notifications.push_back(Message{dialog, id, w, l, 0});
      // The low word of wParam holds the control id; only OK and Cancel end the dialog, and other
      // commands are just recorded.
      if (id == WM_COMMAND && (LoWord(w) == IDOK || LoWord(w) == IDCANCEL)) {
        seen.volume = static_cast<int>(SendDlgItemMessage(dialog, kVolume, TBM_GETPOS, 0, 0));
        seen.drive = static_cast<int>(SendDlgItemMessage(dialog, kDrive, CB_GETCURSEL, 0, 0));
        seen.sound = SendDlgItemMessage(dialog, kSound, BM_GETCHECK, 0, 0) == BST_CHECKED;
        seen.fast = SendDlgItemMessage(dialog, kFast, BM_GETCHECK, 0, 0) == BST_CHECKED;
        seen.slow = SendDlgItemMessage(dialog, kSlow, BM_GETCHECK, 0, 0) == BST_CHECKED;
        seen.name = GetDlgItemText(dialog, kName);
        // The button id passed here becomes DialogBox's return value.
        EndDialog(dialog, LoWord(w));
      }
      return 1;
    default:
      return 0;
  }
}

// A 200 by 120 template whose nine controls cover each control kind the headless dialog models,
// with OK as the default button.
DialogTemplate Settings() {
  DialogTemplate t;
  t.captionSjis = "Settings";
  t.width = 200;
  t.height = 120;
  t.controls = {
      {ControlKind::Trackbar, kVolume, "", {10, 10, 30, 90}, TBS_VERT},
      {ControlKind::ComboBox, kDrive, "", {40, 10, 140, 22}, 0},
      {ControlKind::CheckBox, kSound, "Sound", {40, 30, 140, 40}, 0},
      {ControlKind::RadioButton, kFast, "Fast", {40, 45, 90, 55}, WS_GROUP},
      {ControlKind::RadioButton, kSlow, "Slow", {95, 45, 140, 55}, 0},
      {ControlKind::Edit, kName, "", {40, 60, 140, 72}, 0},
      {ControlKind::Static, kPrompt, "Name", {40, 75, 140, 85}, 0},
      {ControlKind::DefaultButton, IDOK, "OK", {100, 95, 140, 110}, 0},
      {ControlKind::Button, IDCANCEL, "Cancel", {145, 95, 190, 110}, 0},
  };
  return t;
}

// Control events carry a control id and the text to set it to; Answer events carry the id that
// ends the dialog or box open at that time.
headless::ScriptedEvent Event(uint64_t atMs, Kind kind, int id = 0, std::string text = {}, int answer = 0) {
  headless::ScriptedEvent e;
  e.atMs = atMs;
  e.kind = kind;
  e.id = id;
  e.text = std::move(text);
  e.answer = answer;
  return e;
}

// Start must run before anything uses owner: it opens the scripted window that plays the events
// and then clears seen.
class HeadlessDialog : public ::testing::Test {
 protected:
  void Start(std::vector<headless::ScriptedEvent> events) {
    owner = test_support::OpenScriptedWindow(std::move(events), OwnerProc);
    seen = Seen{};
  }
  void TearDown() override { test_support::CloseScriptedWindow(owner); }
};

TEST_F(HeadlessDialog, ScriptedInputNotifiesAndTheAnswerEndsIt) {
  Start({Event(10, Kind::Control, kVolume, "75"), Event(20, Kind::Control, kDrive, "2"),
         Event(30, Kind::Control, kSound, "0"), Event(40, Kind::Control, kSlow, "1"),
         Event(50, Kind::Control, kName, "名前"), Event(100, Kind::Answer, 0, {}, IDOK)});
  // A 10 ms timer on the owner: over the 100 ms or more the dialog stays open about ten ticks fall
  // due, and at least 8 must reach OwnerProc.
  SetTimer(owner, 1, 10);
  uint32_t opened = TimeGetTime();
  EXPECT_EQ(DialogBox(owner, Settings(), SettingsProc), IDOK);
  // The dialog cannot end before the OK answer scripted at 100 ms.
  EXPECT_GE(TimeGetTime() - opened, 100u);
  KillTimer(owner, 1);
  EXPECT_FALSE(seen.ownerEnabledInside);
  // Once DialogBox returns, the owner is enabled again.
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_GE(seen.ownerTimers, 8) << "the owner's timer went on under the dialog";
  EXPECT_TRUE(OpenDialogs().empty());

  EXPECT_EQ(seen.volume, 75);
  // The script's "2" picks row 2, the second appended device.
  EXPECT_EQ(seen.drive, 2);
  EXPECT_FALSE(seen.sound);
  EXPECT_FALSE(seen.fast) << "the group's other button went off";
  EXPECT_TRUE(seen.slow);
  EXPECT_EQ(seen.name, "\x96\xbc\x91\x4f");  // 名前

  // Only what the user did, in order, each with its control in lParam;
  // nothing from WM_INITDIALOG's own changes.
  struct Expected {
    // Only the message id and wParam are compared; lParam must merely be nonzero, since it carries
    // the control.
    uint32_t id;
    WParam w;
  } expected[] = {
      {WM_VSCROLL, MakeWParam(TB_THUMBTRACK, 75)}, {WM_COMMAND, MakeWParam(kDrive, CBN_SELCHANGE)},
      {WM_COMMAND, MakeWParam(kSound, BN_CLICKED)}, {WM_COMMAND, MakeWParam(kSlow, BN_CLICKED)},
      {WM_COMMAND, MakeWParam(kName, EN_CHANGE)},   {WM_COMMAND, MakeWParam(IDOK, BN_CLICKED)},
  };
  // An ASSERT, so the loop below never indexes past the recorded notifications.
  ASSERT_EQ(seen.notifications.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(seen.notifications[i].id, expected[i].id) << i;
    EXPECT_EQ(seen.notifications[i].wParam, expected[i].w) << i;
    EXPECT_NE(seen.notifications[i].lParam, 0) << i;
  }
}

// Cancel leaves the values WM_INITDIALOG set; the second answer waits in the script for the
// message box that follows, since each open box takes the next answer.
TEST_F(HeadlessDialog, CancelAndTheNextBoxTakeTheirAnswersInTurn) {
  Start({Event(10, Kind::Answer, 0, {}, IDCANCEL), Event(20, Kind::Answer, 0, {}, IDNO)});
  EXPECT_EQ(DialogBox(owner, Settings(), SettingsProc), IDCANCEL);
  // 40, row 1 and a checked box are exactly what WM_INITDIALOG set.
  EXPECT_EQ(seen.volume, 40);
  EXPECT_EQ(seen.drive, 1);
  EXPECT_TRUE(seen.sound);
  EXPECT_EQ(MessageBox(owner, "q", "c", MB_YESNO), IDNO);
}

TEST(DialogControls, ListMessagesFollowTheWindowSystem) {
  // Default headless settings, since this test has no fixture and plays no script.
  headless::Configure(headless::Config{});
  DialogTemplate t;
  t.controls = {{ControlKind::ListBox, 1, "", {0, 0, 50, 50}, 0}};
  WindowHandle dialog = CreateDialog(nullptr, t, [](WindowHandle, uint32_t, WParam, LParam) -> LResult { return 0; });
  // Passes the string pointer as lParam; a null string gives lParam 0.
  auto send = [&](uint32_t m, WParam w, const char* s) {
    return SendDlgItemMessage(dialog, 1, m, w, reinterpret_cast<LParam>(s));
  };
  // An empty list has no selection.
  EXPECT_EQ(send(LB_GETCURSEL, 0, nullptr), LB_ERR);
  EXPECT_EQ(send(LB_ADDSTRING, 0, "b"), 0);
  // "b" was added at row 0; inserting "a" at row 0 returns 0 and pushes "b" to row 1.
  EXPECT_EQ(send(LB_INSERTSTRING, 0, "a"), 0);
  // Selects row 1, the "b" row; the new index comes back.
  EXPECT_EQ(send(LB_SETCURSEL, 1, nullptr), 1);
  // A third row at index 0 gives first, a, b, so the selected "b" is now row 2.
  EXPECT_EQ(send(LB_INSERTSTRING, 0, "first"), 0);
  EXPECT_EQ(send(LB_GETCURSEL, 0, nullptr), 2) << "the selection moves with its row";
  char text[16];
  // Copies row 2 into text and returns its length, 1.
  EXPECT_EQ(SendDlgItemMessage(dialog, 1, LB_GETTEXT, 2, reinterpret_cast<LParam>(text)), 1);
  EXPECT_STREQ(text, "b");
  // Row 9 lies past the three rows.
  EXPECT_EQ(send(LB_SETCURSEL, 9, nullptr), LB_ERR);
  EXPECT_EQ(send(LB_GETCOUNT, 0, nullptr), 3);
  // A modeless dialog counts as open until it is ended.
  EXPECT_EQ(OpenDialogs().size(), 1u);
  EndDialog(dialog, 0);  // a modeless dialog goes at once
  EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
