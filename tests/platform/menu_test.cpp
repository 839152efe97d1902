// The menu model (insertion by command and by position, marks searched
// through the popups, deletion taking the popup along, the dump) and the
// headless bar driven by scripted events: picks post WM_COMMAND(id, 0), an
// open menu pauses everything but timers and paints, F10 opens the bar.
#include "platform/menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/headless/headless_config.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "tests/platform/scripted_window.h"

namespace {

using namespace platform;
using Kind = headless::ScriptedEvent::Kind;

// Every message the procedure receives, in dispatch order; Start empties it once the window and
// its bar are set up, so the tests see only what their own script and calls produced.
std::vector<Message> got;

// Each message is stamped with the clock at dispatch rather than at posting, which is what lets
// the pause test place messages inside the 10..60 ms span. Passing on to DefWindowProc keeps the
// default handling of every message.
LResult Recorder(WindowHandle window, uint32_t id, WParam w, LParam l) {
  got.push_back(Message{window, id, w, l, TimeGetTime()});
  return DefWindowProc(window, id, w, l);
}

// "File" with 40001 and a separator, "Options" with 40004 (checked) and 40005
// (grayed), as a bar.
MenuHandle SampleBar() {
  MenuHandle bar = CreateMenu();
  MenuHandle file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 40001, "&Quit\tAlt+F4");
  AppendMenu(file, MF_SEPARATOR, 0, "");
  MenuHandle options = CreatePopupMenu();
  AppendMenu(options, MF_STRING | MF_CHECKED, 40004, "Font \"A\"");
  AppendMenu(options, MF_STRING | MF_GRAYED, 40005, "Skip");
  // A popup item carries the popup's handle in the id argument, cast to an integer.
  AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(file), "&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(options), "&Options");
  return bar;
}

TEST(MenuModel, InsertCheckDeleteAndDump) {
  MenuHandle bar = SampleBar();
  // Taken while Options is still at position 1; inserting Custom at position 0 moves it to 2, but
  // this handle still reaches it.
  MenuHandle options = GetSubMenu(bar, 1);
  // Before 40004 wherever it is; at position 0 of the bar.
  ASSERT_TRUE(InsertMenu(bar, 40004, MF_BYCOMMAND | MF_STRING, 50001, "\x82\x6c\x82\x72 Gothic"));
  MenuHandle custom = CreatePopupMenu();
  AppendMenu(custom, MF_STRING, 60001, "Mine");
  ASSERT_TRUE(InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<uintptr_t>(custom), "Custom"));
  // No menu holds 49999, so the insert fails and leaves the bar unchanged, as the dump below
  // shows.
  EXPECT_FALSE(InsertMenu(bar, 49999, MF_BYCOMMAND, 1, "nowhere"));
  // The insert by command was made on the bar but landed inside Options, just ahead of 40004.
  EXPECT_EQ(GetMenuItemID(options, 0), 50001u);
  // CheckMenuItem returns the state before the change: 40004 was checked and 50001 was not. An id
  // found in no popup gives kNoMenuItem.
  EXPECT_EQ(CheckMenuItem(bar, 40004, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 50001, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 12345, MF_BYCOMMAND | MF_CHECKED), kNoMenuItem);
  // The stored text keeps its tab. Only the dump shows it as a space and escapes the quotes.
  EXPECT_EQ(GetMenuString(bar, 40001, MF_BYCOMMAND), "&Quit\tAlt+F4");
  // Custom comes first because it went in at position 0. Items sit two spaces in, a separator is
  // "---", and the marks follow the text.
  EXPECT_EQ(DumpMenu(bar),
            "popup \"Custom\"\n"
            "  60001 \"Mine\"\n"
            "popup \"&File\"\n"
            "  40001 \"&Quit Alt+F4\"\n"
            "  ---\n"
            "popup \"&Options\"\n"
            "  50001 \"ＭＳ Gothic\" checked\n"
            "  40004 \"Font \\\"A\\\"\"\n"
            "  40005 \"Skip\" grayed\n");
  // Removing the Custom item also destroys its popup, so the bar goes from 3 items to 2.
  ASSERT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(custom)) << "the popup went with its item";
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  // Destroying the bar also destroys the popups under it, Options among them.
  DestroyMenu(bar);
  EXPECT_FALSE(IsMenu(options));
}

class HeadlessMenu : public ::testing::Test {
 protected:
  // The window opens first, with the recorder as its procedure; the bar is attached to it before
  // the record is emptied.
  void Start(std::vector<headless::ScriptedEvent> events) {
    window = test_support::OpenScriptedWindow(std::move(events), Recorder);
    bar = SampleBar();
    SetMenu(window, bar);
    got.clear();
  }
  // The bar is detached from the window before it is destroyed, and the window is closed last.
  void TearDown() override {
    SetMenu(window, nullptr);
    DestroyMenu(bar);
    test_support::CloseScriptedWindow(window);
  }
  // Pumps as the engine's waits do, for `ms` of virtual time.
  void PumpFor(uint32_t ms) {
    uint32_t start = TimeGetTime();
    // The unsigned difference stays right across a wrap of the clock. Sleep moves the clock on
    // when nothing is pending; without it an idle queue would never reach `ms`.
    while (TimeGetTime() - start < ms) {
      Message m;
      if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(m);
        DispatchMessage(m);
      } else {
        Sleep(2);
      }
    }
  }
  std::vector<Message> Of(uint32_t id) {
    std::vector<Message> out;
    std::copy_if(got.begin(), got.end(), std::back_inserter(out), [id](const Message& m) { return m.id == id; });
    return out;
  }
  // `atMs` is in virtual milliseconds; `id` is only read by Pick.
  static headless::ScriptedEvent Menu(uint64_t atMs, headless::ScriptedEvent::MenuAction action, int id = 0) {
    headless::ScriptedEvent e;
    e.atMs = atMs;
    e.kind = Kind::Menu;
    e.menuAction = action;
    e.id = id;
    return e;
  }
  static headless::ScriptedEvent Key(uint64_t atMs, unsigned vk) {
    headless::ScriptedEvent e;
    e.atMs = atMs;
    e.kind = Kind::Key;
    e.keys = {vk};
    return e;
  }
  WindowHandle window = nullptr;
  MenuHandle bar = nullptr;
};

TEST_F(HeadlessMenu, PicksPostTheCommandAndAnOpenMenuPausesTheWaits) {
  using A = headless::ScriptedEvent::MenuAction;
  // The bar opens at 10 ms, and picks follow at 60, 70 and 80 ms. The pick of 40005 hits the
  // grayed item.
  Start({Menu(10, A::Open), Menu(60, A::Pick, 40004), Menu(70, A::Pick, 40005), Menu(80, A::Pick, 40001)});
  // A 5 ms period gives about ten ticks in the 50 ms pause, so the check asks for at least 8.
  SetTimer(window, 1, 5);
  PostMessage(window, WM_USER, 0, 0);
  uint32_t start = TimeGetTime();
  PumpFor(100);
  KillTimer(window, 1);
  std::vector<Message> commands = Of(WM_COMMAND);
  ASSERT_EQ(commands.size(), 2u) << "the grayed item posts nothing";
  EXPECT_EQ(commands[0].wParam, MakeWParam(40004, 0));
  EXPECT_EQ(commands[0].lParam, 0);
  EXPECT_EQ(commands[1].wParam, MakeWParam(40001, 0));
  EXPECT_EQ(GetMenuState(bar, 40004, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED) << "a pick leaves the mark alone";
  // During the pause (10..60 ms) timers went on and nothing else was dispatched.
  int timersInPause = 0, othersInPause = 0;
  for (const Message& m : got) {
    // Messages within 2 ms of either edge are left out, to allow for the 2 ms sleep step. A
    // message at start+11, for example, is not counted.
    if (m.time - start <= 12 || m.time - start >= 58) continue;
    (m.id == WM_TIMER ? timersInPause : othersInPause) += 1;
  }
  EXPECT_GE(timersInPause, 8);
  EXPECT_EQ(othersInPause, 0);
}

TEST_F(HeadlessMenu, F10OpensTheBarAndEscClosesIt) {
  // F10 at 10 ms opens the bar, and the bar takes A at 40 ms and Esc at 60 ms. Only B at 90 ms
  // reaches the window.
  Start({Key(10, VK_F10), Key(40, 'A'), Key(60, VK_ESCAPE), Key(90, 'B')});
  PumpFor(120);
  std::vector<Message> keys = Of(WM_KEYDOWN);
  ASSERT_EQ(keys.size(), 1u) << "the menu took A and Esc";
  EXPECT_EQ(keys[0].wParam, 'B');
  EXPECT_GE(keys[0].time, 90u);
  EXPECT_FALSE(IsMenuOpen());
}

}  // namespace
