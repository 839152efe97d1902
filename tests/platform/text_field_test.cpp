// A text field over the picture without a display: scripted text goes into
// the focused field, its keys go to the field's procedure (a subclass sees
// Enter), the window gets no key message, and the parent hears EN_CHANGE.
#include "platform/text_field.h"

#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "platform/headless/headless_config.h"
#include "platform/input.h"
#include "platform/window.h"
#include "tests/platform/scripted_window.h"

namespace {

using namespace platform;
using Kind = headless::ScriptedEvent::Kind;

// windowGot records what the parent window's procedure sees, and fieldGot what the subclass sees.
std::vector<Message> windowGot, fieldGot;
WindowProc original = nullptr;

LResult WindowRecorder(WindowHandle window, uint32_t id, WParam w, LParam l) {
  windowGot.push_back(Message{window, id, w, l, 0});
  return DefWindowProc(window, id, w, l);
}

LResult FieldSubclass(WindowHandle field, uint32_t id, WParam w, LParam l) {
  fieldGot.push_back(Message{field, id, w, l, 0});
  // Every message is passed on to the field's own procedure, so typing, Backspace and Enter still
  // edit the field after subclassing.
  return original(field, id, w, l);
}

TEST(HeadlessTextField, TypedTextGoesToTheFocusedFieldAndItsKeysToItsProcedure) {
  auto event = [](uint64_t at, Kind kind, std::vector<unsigned> keys, std::string text) {
    headless::ScriptedEvent e;
    e.atMs = at;
    e.kind = kind;
    e.keys = std::move(keys);
    e.text = std::move(text);
    return e;
  };
  // The script, in virtual milliseconds: text at 10, 'X' at 20, Backspace at 50, Enter at 80.
  WindowHandle window = test_support::OpenScriptedWindow(
      {event(10, Kind::Text, {}, "名前"), event(20, Kind::Key, {'X'}, ""), event(50, Kind::Key, {VK_BACK}, ""),
       event(80, Kind::Key, {VK_RETURN}, "")},
      WindowRecorder);
  // Control id 1 is the id that the parent's EN_CHANGE notifications must carry below.
  WindowHandle field = CreateTextField(window, 1, Rect{10, 10, 200, 30}, "\x82\xa0", "\x82\x6c\x82\x72", 10, 20);
  // SetWindowProcedure returns the procedure it replaced. It is stored here before any message can
  // reach FieldSubclass, which calls it.
  original = SetWindowProcedure(field, FieldSubclass);
  SetFocus(field);
  ASSERT_EQ(FocusedTextField(window), field);
  windowGot.clear();
  bool entered = false;
  // The pump stops once Enter has reached the field. It gives up at 200 ms on the clock, so a lost
  // event fails the test instead of hanging it.
  while (!entered && TimeGetTime() < 200) {
    Message m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(m);
      DispatchMessage(m);
      // Enter is detected after DispatchMessage, so the subclass has already handled the key when
      // the loop ends.
      entered |= m.window == field && m.id == WM_KEYDOWN && m.wParam == VK_RETURN;
    }
    Sleep(2);
  }
  EXPECT_TRUE(entered);
  char text[32];
  // WM_GETTEXT writes at most sizeof text bytes into the buffer.
  SendMessage(field, WM_GETTEXT, sizeof text, reinterpret_cast<LParam>(text));
  EXPECT_STREQ(text, "\x82\xa0\x96\xbc\x91\x4f") << "あ + 名前; X then backspace left nothing";
  for (const Message& m : windowGot) {
    // No message in the key range may reach the parent. Any WM_COMMAND it gets must be EN_CHANGE
    // from control 1, with the field's handle in lParam.
    EXPECT_FALSE(m.id >= WM_KEYFIRST && m.id <= WM_KEYLAST) << "the window got key " << m.id;
    if (m.id == WM_COMMAND) {
      EXPECT_EQ(m.wParam, MakeWParam(1, EN_CHANGE));
      EXPECT_EQ(m.lParam, reinterpret_cast<LParam>(field));
    }
  }
  // Closing the field destroys it and clears the parent's record of its focused text field.
  SendMessage(field, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(field));
  EXPECT_EQ(FocusedTextField(window), nullptr);
  test_support::CloseScriptedWindow(window);
}

}  // namespace
