// The menu model shown as a GTK menu bar: rebuilt from the model when it
// changes (later, if a menu is open), marks drawn from the model only, and a
// pick posting WM_COMMAND(id, 0). Open menus are counted for the menu pause.
#include <string>

#include "platform/backend.h"
#include "platform/encoding.h"
#include "platform/gtk/gtk_native_window.h"
#include "platform/gtk/gtk_wrapping_menu_bar.h"
#include "platform/menu_model.h"
#include "platform/window.h"

namespace platform {
namespace gtk {
namespace {

constexpr const char* kItemIdKey = "ombrel-menu-id";

// Shift-JIS item text to a GTK mnemonic label: "&x" marks the mnemonic, "&&"
// is a plain '&', '_' is written twice; the accelerator text after a tab is
// kept apart by blanks.
std::string MnemonicLabel(const std::string& sjis) {
  std::string utf8 = Cp932ToUtf8(sjis);
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    if (c == '&' && i + 1 < utf8.size() && utf8[i + 1] == '&') {
      out.push_back('&');
      ++i;
    } else if (c == '&') {
      out.push_back('_');
    } else if (c == '_') {
      out += "__";
    } else if (c == '\t') {
      out += "    ";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool& Syncing() {
  static bool syncing = false;
  return syncing;
}

void OnItemActivate(GtkMenuItem* item, gpointer data) {
  if (Syncing()) return;
  auto* window = static_cast<Window*>(data);
  unsigned id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kItemIdKey));
  core::PickMenuItem(window, id);
  // A check item toggled itself; the mark stays what the model says.
  if (GTK_IS_CHECK_MENU_ITEM(item) && window->menu) {
    Syncing() = true;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), (GetMenuState(window->menu, id, MF_BYCOMMAND) &
                                                              MF_CHECKED) != 0);
    Syncing() = false;
  }
}

// Whether a popup of the bar is on the screen, told to the core when it
// changes (GTK may show and hide a popup more than once while opening it).
bool& Reported() {
  static bool open = false;
  return open;
}

bool AnyPopupVisible(GtkWidget* shell) {
  GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
  bool visible = false;
  for (GList* i = items; i && !visible; i = i->next) {
    GtkWidget* sub = GTK_IS_MENU_ITEM(i->data) ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(i->data)) : nullptr;
    visible = sub && (gtk_widget_get_visible(sub) || AnyPopupVisible(sub));
  }
  g_list_free(items);
  return visible;
}

void ReportOpen(Window* window) {
  NativeWindow* native = NativeOf(window);
  bool open = native && native->menuBar && AnyPopupVisible(native->menuBar);
  if (open == Reported()) return;
  Reported() = open;
  core::NoteMenuOpen(open);
}

void OnMenuShown(GtkWidget*, gpointer data) { ReportOpen(static_cast<Window*>(data)); }

gboolean RebuildLater(gpointer data) {
  auto* window = static_cast<Window*>(data);
  if (IsWindow(window)) backend::RefreshNativeMenu(window);
  return G_SOURCE_REMOVE;
}

void OnMenuHidden(GtkWidget*, gpointer data) {
  ReportOpen(static_cast<Window*>(data));
  NativeWindow* native = NativeOf(static_cast<Window*>(data));
  if (native && native->menuDirty && !IsMenuOpen()) g_idle_add(RebuildLater, data);
}

// GTK runs an item on the bar itself only when the button is let go more
// than half a second after the press; a click runs it at once.
gboolean OnBarItemReleased(GtkWidget* item, GdkEventButton* event, gpointer) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(gtk_widget_get_parent(item)), item, TRUE);
  return TRUE;
}

void Fill(GtkWidget* shell, const Menu* menu, Window* window, bool inPopup) {
  for (const MenuItem& item : menu->items) {
    GtkWidget* widget;
    if (item.flags & MF_SEPARATOR) {
      widget = gtk_separator_menu_item_new();
    } else if (item.popup) {
      widget = gtk_menu_item_new_with_mnemonic(MnemonicLabel(item.textSjis).c_str());
      GtkWidget* popup = gtk_menu_new();
      g_signal_connect(popup, "show", G_CALLBACK(OnMenuShown), window);
      g_signal_connect(popup, "hide", G_CALLBACK(OnMenuHidden), window);
      Fill(popup, item.popup, window, true);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), popup);
    } else {
      std::string label = MnemonicLabel(item.textSjis);
      // Only items that carry a mark show its box.
      const bool check = inPopup && item.checkable;
      widget = check ? gtk_check_menu_item_new_with_mnemonic(label.c_str())
                     : gtk_menu_item_new_with_mnemonic(label.c_str());
      if (check) {
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), (item.flags & MF_CHECKED) != 0);
        // One choice among several: the model keeps the group, the item only
        // shows its mark as a radio item does.
        gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(widget), (item.flags & MF_RADIOCHECK) != 0);
      }
      g_object_set_data(G_OBJECT(widget), kItemIdKey, GUINT_TO_POINTER(item.id));
      g_signal_connect(widget, "activate", G_CALLBACK(OnItemActivate), window);
      if (!inPopup) g_signal_connect(widget, "button-release-event", G_CALLBACK(OnBarItemReleased), nullptr);
    }
    gtk_widget_set_sensitive(widget, !(item.flags & (MF_GRAYED | MF_DISABLED)));
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
  }
}

}  // namespace

GtkWidget*& BarToOpen() {
  static GtkWidget* bar = nullptr;
  return bar;
}

void OpenMenuBarNow() {
  GtkWidget* bar = BarToOpen();
  BarToOpen() = nullptr;
  GList* items = gtk_container_get_children(GTK_CONTAINER(bar));
  // As the first item's mnemonic does: the bar takes the keyboard and opens.
  if (items) gtk_widget_mnemonic_activate(GTK_WIDGET(items->data), FALSE);
  g_list_free(items);
}

void PlaceMenuBar(Window* window) {
  NativeWindow* native = NativeOf(window);
  if (!native || !native->menuBar) return;
  GtkWidget* wanted = native->fullscreen ? native->overlay : native->menuSlot;
  SetMenuBarWrapWidth(native->menuBar, native->fullscreen ? PrimaryMonitorGeometry().width : window->clientWidth);
  GtkWidget* parent = gtk_widget_get_parent(native->menuBar);
  if (parent != wanted) {
    g_object_ref(native->menuBar);
    if (parent) gtk_container_remove(GTK_CONTAINER(parent), native->menuBar);
    if (native->fullscreen) {
      // Over the top of the picture, which keeps its size and scale.
      gtk_widget_set_valign(native->menuBar, GTK_ALIGN_START);
      gtk_overlay_add_overlay(GTK_OVERLAY(native->overlay), native->menuBar);
    } else {
      gtk_box_pack_start(GTK_BOX(native->menuSlot), native->menuBar, FALSE, FALSE, 0);
    }
    g_object_unref(native->menuBar);
  }
  gtk_widget_set_visible(native->menuBar, window->menuBarShown);
}

}  // namespace gtk

namespace backend {

void RefreshNativeMenu(Window* window) {
  gtk::NativeWindow* native = gtk::NativeOf(window);
  if (!native) return;
  if (IsMenuOpen()) {
    native->menuDirty = true;  // rebuilding would close the open menu
    return;
  }
  native->menuDirty = false;
  if (native->menuBar) {
    gtk_widget_destroy(native->menuBar);
    native->menuBar = nullptr;
    gtk::ReportOpen(window);
  }
  if (window->menu) {
    native->menuBar = gtk::NewWrappingMenuBar();
    // Opaque in the theme's colours, also where it lies over the picture in
    // full screen (a plain bar draws only its items).
    gtk_style_context_add_class(gtk_widget_get_style_context(native->menuBar), GTK_STYLE_CLASS_BACKGROUND);
    gtk::Fill(native->menuBar, window->menu, window, false);
    gtk_widget_show_all(native->menuBar);
    gtk::PlaceMenuBar(window);
  }
}

void OpenNativeMenuBar(Window* window) {
  gtk::NativeWindow* native = gtk::NativeOf(window);
  if (!native || !native->menuBar || !gtk_widget_get_visible(native->menuBar)) return;
  // GTK pops a menu up for the event it is handling and warns when there is
  // none, as when the engine opens the bar for a key read from its queue:
  // the bar is opened while GTK handles a key press made for it.
  GdkWindow* gdkWindow = gtk_widget_get_window(native->toplevel);
  if (gdkWindow) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gdkWindow));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = GDK_KEY_F10;
    if (GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdkWindow)))
      gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    gtk::BarToOpen() = native->menuBar;
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  // Not reached by the key press (a window not yet realised): opened anyway.
  if (gtk::BarToOpen()) gtk::OpenMenuBarNow();
}

}  // namespace backend
}  // namespace platform
