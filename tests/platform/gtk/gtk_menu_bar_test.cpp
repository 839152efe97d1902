// The menu bar under real pointer input (XTEST through xdotool): at small
// client sizes every top-level item lies inside the window and one click
// runs it or opens its popup; only items that carry a mark show a check box.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/menu_bar.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/gtk/gtk_native_window.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

using namespace platform;

// Hands every message to the default handling; the tests read menu commands from the queue
// instead, through CommandPosted.
LResult PlainProc(WindowHandle window, uint32_t id, WParam wParam, LParam lParam) {
  return DefWindowProc(window, id, wParam, lParam);
}

// True when the shell finds xdotool; what the lookup prints is thrown away.
bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// GTK alone is pumped, so that an open menu never starts the menu pause here.
bool DrainUntil(const std::function<bool()>& done) {
  // Pumps GTK and polls every 5 ms for at most three seconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < deadline) {
    backend::DrainNativeEvents();
    if (done()) return true;
    Sleep(5);
  }
  // One last check after the deadline, so a condition met during the final sleep still counts.
  return done();
}

// GTK hands back a new list of the direct children; it is freed here, while the widgets stay
// GTK's.
std::vector<GtkWidget*> Children(GtkWidget* shell) {
  std::vector<GtkWidget*> out;
  GList* list = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* c = list; c; c = c->next) out.push_back(GTK_WIDGET(c->data));
  g_list_free(list);
  return out;
}

// The widget's rectangle in root coordinates, taken from its GDK window's origin on the screen and
// its allocation.
GdkRectangle RootRect(GtkWidget* widget) {
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
  // A widget without a window of its own is placed in its parent's.
  if (gtk_widget_get_has_window(widget)) return GdkRectangle{x, y, a.width, a.height};
  return GdkRectangle{x + a.x, y + a.y, a.width, a.height};
}

// Half-open: for a box at x 0 and 400 wide, x 0 through 399 are inside and 400 is not.
bool Inside(const GdkRectangle& outer, int x, int y) {
  return x >= outer.x && x < outer.x + outer.width && y >= outer.y && y < outer.y + outer.height;
}

// The bars insertmenu builds: items go in at the front, so this is the
// script's order reversed, and the engine gives its radio items their marks.
MenuHandle CustomBar() {
  MenuHandle bar = CreateMenu();
  // Every insert goes to position 0, so the bar reads システム, 文字速度, リセット, スキップ, オート, 終了 from left to
  // right, and the システム popup reads ウィンドウ, フルスクリーン, バージョン, 音量.
  auto command = [](MenuHandle menu, unsigned id, const char* utf8, unsigned flags = 0) {
    InsertMenu(menu, 0, MF_BYPOSITION | MF_STRING | flags, id, Utf8ToCp932(utf8));
  };
  command(bar, menu_command::kEnd, "終了");
  command(bar, menu_command::kAuto, "オート");
  command(bar, menu_command::kSkip, "スキップ");
  command(bar, menu_command::kReset, "リセット");
  MenuHandle speed = CreatePopupMenu();
  command(speed, menu_command::kTextFast, "高速");
  command(speed, menu_command::kTextMiddle, "普通");
  // With MF_POPUP the popup's handle travels in the id argument, cast to an integer.
  InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<uintptr_t>(speed), Utf8ToCp932("文字速度"));
  MenuHandle system = CreatePopupMenu();
  command(system, menu_command::kVoiceVolume, "音量");
  command(system, menu_command::kVersion, "バージョン");
  command(system, menu_command::kFull, "フルスクリーン");
  command(system, menu_command::kWindow, "ウィンドウ");
  InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<uintptr_t>(system), Utf8ToCp932("システム"));
  // The marks are set by command on the bar and reach the items inside its popups. Only these four
  // items get one, so 音量 and バージョン are expected to show no box.
  CheckMenuItem(bar, menu_command::kWindow, MF_BYCOMMAND | MF_CHECKED);
  CheckMenuItem(bar, menu_command::kFull, MF_BYCOMMAND | MF_UNCHECKED);
  CheckMenuItem(bar, menu_command::kTextMiddle, MF_BYCOMMAND | MF_CHECKED);
  CheckMenuItem(bar, menu_command::kTextFast, MF_BYCOMMAND | MF_UNCHECKED);
  return bar;
}

// Owns one window with the given bar for a test case: the constructor builds, attaches and shows
// it, and the destructor tears it all down.
class MenuBarWindow {
 public:
  MenuBarWindow(int width, int height, MenuHandle bar) : bar_(bar) {
    WindowSpec spec;
    spec.procedure = PlainProc;
    spec.clientWidth = width;
    spec.clientHeight = height;
    spec.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    window_ = CreateWindow(spec);
    SetMenu(window_, bar);
    ShowWindow(window_, SW_SHOWNORMAL);
  }
  // Menus are closed first, and the bar is taken off the window before DestroyMenu, so the window
  // never holds a destroyed bar. The final drain lets GTK finish the teardown before the next case
  // starts.
  ~MenuBarWindow() {
    Close();
    SetMenu(window_, nullptr);
    DestroyMenu(bar_);
    DestroyWindow(window_);
    backend::DrainNativeEvents();
  }
  gtk::NativeWindow* Native() const { return gtk::NativeOf(window_); }
  // Shown once the bar is mapped and the picture area has a width above 1, which means layout has
  // happened.
  bool Shown() const {
    GtkWidget* area = Native()->area;
    return gtk_widget_get_mapped(Native()->menuBar) && gtk_widget_get_allocated_width(area) > 1;
  }
  // As a click beside the menu: the bar lets go and its popups close.
  void Close() {
    // With no native window or no bar there is nothing to close.
    if (!Native() || !Native()->menuBar) return;
    for (GtkWidget* item : Children(Native()->menuBar))
      if (GtkWidget* popup = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) gtk_menu_popdown(GTK_MENU(popup));
    // Cancelling the shell deselects the bar. The wait until IsMenuOpen turns false keeps the next
    // click from landing in a menu that is still open.
    gtk_menu_shell_cancel(GTK_MENU_SHELL(Native()->menuBar));
    DrainUntil([] { return !IsMenuOpen(); });
  }
  // Clicks the middle of the item (press and release at once); true when
  // the click is inside the window.
  bool Click(GtkWidget* item) {
    // The middle of the item: one at root 100,50 and 60x20 is clicked at 130,60. A point outside
    // the toplevel gives false with no click, because xdotool would hit whatever lies there.
    // --sync waits for the pointer to arrive before clicking.
    const GdkRectangle r = RootRect(item);
    const int x = r.x + r.width / 2, y = r.y + r.height / 2;
    if (!Inside(RootRect(Native()->toplevel), x, y)) return false;
    const std::string command = "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1";
    return std::system(command.c_str()) == 0;
  }
  // Takes this window's WM_COMMAND messages off the queue while GTK is pumped, and is true once
  // one carries id in wParam; the others are dropped.
  bool CommandPosted(unsigned id) {
    return DrainUntil([&] {
      Message m;
      while (PeekMessage(&m, window_, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        if (m.wParam == id) return true;
      return false;
    });
  }
  WindowHandle window_;
  MenuHandle bar_;
};

// One bar under test: its builder and the client size. PrintTo gives gtest the case's name in its
// output.
struct BarCase {
  const char* name;
  MenuHandle (*make)();
  int width, height;
  friend void PrintTo(const BarCase& c, std::ostream* out) { *out << c.name; }
};

class MenuBarClick : public testing::TestWithParam<BarCase> {};

TEST_P(MenuBarClick, EveryTopLevelItemIsInsideTheWindowAndRunsOnOneClick) {
  if (!std::getenv("DISPLAY") || !gtk::TryStartGtk(nullptr, nullptr)) GTEST_SKIP() << "no X display";
  if (!HaveXdotool()) GTEST_SKIP() << "xdotool is missing";
  const BarCase& c = GetParam();
  MenuBarWindow w(c.width, c.height, c.make());
  ASSERT_TRUE(DrainUntil([&] { return w.Shown(); }));
  // The window keeps the client's width; the bar's rows add to its height.
  EXPECT_EQ(gtk_widget_get_allocated_width(w.Native()->toplevel), c.width);
  EXPECT_EQ(gtk_widget_get_allocated_width(w.Native()->area), c.width);
  EXPECT_EQ(gtk_widget_get_allocated_height(w.Native()->area), c.height);
  std::vector<GtkWidget*> items = Children(w.Native()->menuBar);
  // The GTK children must match the engine's items one for one, so child i is the item at position
  // i for GetMenuItemID.
  ASSERT_EQ(static_cast<int>(items.size()), GetMenuItemCount(w.bar_));
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string label = gtk_menu_item_get_label(GTK_MENU_ITEM(items[i]));
    // An item outside the window stops the case, since the later clicks would mean nothing.
    ASSERT_TRUE(w.Click(items[i])) << label << " lies outside the window";
    // An item with a popup must open it; a plain item must post its own command.
    if (GtkWidget* popup = gtk_menu_item_get_submenu(GTK_MENU_ITEM(items[i]))) {
      EXPECT_TRUE(DrainUntil([&] { return gtk_widget_get_visible(popup); })) << label << " did not open";
    } else {
      EXPECT_TRUE(w.CommandPosted(GetMenuItemID(w.bar_, static_cast<int>(i)))) << label << " did not run";
    }
    // Each item's popup or selection is let go before the next item is clicked.
    w.Close();
  }
}

// The resource bar and the custom one, each at 640x480 and at the narrower 400x300. The name
// becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Bars, MenuBarClick,
                         testing::Values(BarCase{"Default640", LoadMenuResource, 640, 480},
                                         BarCase{"Default400", LoadMenuResource, 400, 300},
                                         BarCase{"Custom640", CustomBar, 640, 480},
                                         BarCase{"Custom400", CustomBar, 400, 300}),
                         [](const testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// One popup row: its label, whether it is a check menu item, and whether it is checked. checked is
// read only when box is set.
struct MarkRow {
  const char* label;
  bool box, checked;
};

struct MarkCase {
  const char* name;
  MenuHandle (*make)();
  int popup;  // its position on the bar
  std::vector<MarkRow> rows;
  friend void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }
};

class MenuBarMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(MenuBarMarks, OnlyItemsThatCarryAMarkShowACheckBox) {
  if (!std::getenv("DISPLAY") || !gtk::TryStartGtk(nullptr, nullptr)) GTEST_SKIP() << "no X display";
  if (!HaveXdotool()) GTEST_SKIP() << "xdotool is missing";
  const MarkCase& c = GetParam();
  MenuBarWindow w(640, 480, c.make());
  ASSERT_TRUE(DrainUntil([&] { return w.Shown(); }));
  // The submenu is looked up before the click, so the wait below can watch the popup become
  // visible.
  GtkWidget* top = Children(w.Native()->menuBar)[static_cast<size_t>(c.popup)];
  GtkWidget* popup = gtk_menu_item_get_submenu(GTK_MENU_ITEM(top));
  ASSERT_TRUE(w.Click(top));
  ASSERT_TRUE(DrainUntil([&] { return gtk_widget_get_visible(popup); }));
  std::vector<GtkWidget*> items = Children(popup);
  ASSERT_EQ(items.size(), c.rows.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const MarkRow& row = c.rows[i];
    EXPECT_EQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[i])), std::string(row.label));
    // The GTK type check gives a gboolean, so it is turned into a bool before the comparison.
    EXPECT_EQ(GTK_IS_CHECK_MENU_ITEM(items[i]) != 0, row.box) << row.label;
    if (row.box) {
      EXPECT_EQ(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(items[i])) != 0, row.checked) << row.label;
    }
  }
}

// The rows are listed top to bottom. CustomSystem's order is the reverse of the order CustomBar
// inserts them in; the Default cases follow the resource's own order.
INSTANTIATE_TEST_SUITE_P(
    Popups, MenuBarMarks,
    testing::Values(MarkCase{"CustomSystem", CustomBar, 0,
                             {{"ウィンドウ", true, true}, {"フルスクリーン", true, false}, {"バージョン", false, false},
                              {"音量", false, false}}},
                    MarkCase{"DefaultScreen", LoadMenuResource, 0,
                             {{"フルスクリーン", true, false}, {"ウィンドウ", true, true}}},
                    MarkCase{"DefaultVolume", LoadMenuResource, 4,
                             {{"オン", true, true}, {"オフ", true, false}, {"ボリューム", false, false}}}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

}  // namespace
