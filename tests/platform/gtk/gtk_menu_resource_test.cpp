// The engine's menu bar on the real GTK window: the resource's Japanese texts
// and marks as the player sees them (radio items for the choices among
// several, check boxes for the rest), and a mark moved by a command.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/menu_bar.h"
#include "platform/encoding.h"
#include "platform/gtk/gtk_native_window.h"
#include "platform/menu.h"
#include "platform/window.h"

namespace {

using namespace platform;

LResult IgnoringProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

void Collect(GtkWidget* widget, std::vector<GtkWidget*>* out) {
  out->push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c; c = c->next) Collect(GTK_WIDGET(c->data), out);
    g_list_free(children);
  }
  if (GTK_IS_MENU_ITEM(widget))
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) Collect(sub, out);
}

std::vector<GtkWidget*> ItemsLabelled(GtkWidget* root, const std::string& label) {
  std::vector<GtkWidget*> all, found;
  Collect(root, &all);
  for (GtkWidget* w : all)
    if (GTK_IS_MENU_ITEM(w) && gtk_menu_item_get_label(GTK_MENU_ITEM(w)) && gtk_menu_item_get_label(GTK_MENU_ITEM(w)) == label)
      found.push_back(w);
  return found;
}

bool Active(GtkWidget* item) { return GTK_IS_CHECK_MENU_ITEM(item) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)); }
bool DrawnAsRadio(GtkWidget* item) {
  return GTK_IS_CHECK_MENU_ITEM(item) && gtk_check_menu_item_get_draw_as_radio(GTK_CHECK_MENU_ITEM(item));
}

TEST(GtkMenuResource, TheBarShowsTheJapaneseTextsAndMarks) {
  if (!std::getenv("DISPLAY") || !gtk::TryStartGtk(nullptr, nullptr)) GTEST_SKIP() << "no X display";
  WindowSpec spec;
  spec.procedure = IgnoringProc;
  spec.clientWidth = 640;
  spec.clientHeight = 480;
  spec.hasMenuBar = true;
  WindowHandle window = CreateWindow(spec);
  MenuHandle bar = LoadMenuResource();
  menuBar.menu = bar;  // the bar the engine's commands mark
  SetMenu(window, bar);
  GtkWidget* slot = gtk::NativeOf(window)->menuSlot;
  for (const char* popup : {"画面", "フォント", "表示形式", "文字速度", "CD-DA", "CD-DA再生"})
    EXPECT_EQ(ItemsLabelled(slot, popup).size(), 1u) << popup;
  for (const char* item : {"選択肢まで進む", "オートモード", "バージョン情報", "終了", "演奏ドライブ選択"})
    EXPECT_EQ(ItemsLabelled(slot, item).size(), 1u) << item;
  EXPECT_EQ(ItemsLabelled(slot, "ボリューム").size(), 2u) << "the popup and its dialog item";
  ASSERT_EQ(ItemsLabelled(slot, "ウィンドウ").size(), 1u);
  EXPECT_TRUE(Active(ItemsLabelled(slot, "ウィンドウ")[0]));
  EXPECT_FALSE(Active(ItemsLabelled(slot, "フルスクリーン")[0]));
  ASSERT_EQ(ItemsLabelled(slot, "普通").size(), 1u);
  EXPECT_TRUE(Active(ItemsLabelled(slot, "普通")[0]));

  // Every row that is one choice among several, set or not, is a radio item.
  for (const char* choice : {"フルスクリーン", "ウィンドウ", "デフォルト", "一ページごと", "低速", "普通", "高速", "オン", "オフ"})
    for (GtkWidget* item : ItemsLabelled(slot, choice)) EXPECT_TRUE(DrawnAsRadio(item)) << choice;

  CheckMenuCommand(menu_command::kWindow, false);
  CheckMenuCommand(menu_command::kFull, true);
  EXPECT_FALSE(Active(ItemsLabelled(slot, "ウィンドウ")[0]));
  EXPECT_TRUE(Active(ItemsLabelled(slot, "フルスクリーン")[0]));
  EXPECT_TRUE(DrawnAsRadio(ItemsLabelled(slot, "フルスクリーン")[0]));
  // A mark that is no choice among others stays a check box.
  CheckMenuItem(bar, menu_command::kCdDrive, MF_BYCOMMAND | MF_CHECKED);
  ASSERT_TRUE(Active(ItemsLabelled(slot, "演奏ドライブ選択")[0]));
  EXPECT_FALSE(DrawnAsRadio(ItemsLabelled(slot, "演奏ドライブ選択")[0]));
  SetMenu(window, nullptr);
  menuBar.menu = nullptr;
  DestroyMenu(bar);
  DestroyWindow(window);
}

}  // namespace
