// Dialogs as GTK windows: a fixed layout of widgets placed in dialog units.
// Widget signals only hand what the user did to the core (which posts the
// notification); syncing from the model is marked so that it reports nothing.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dialog_model.h"
#include "platform/encoding.h"
#include "platform/gtk/gtk_native_window.h"
#include "platform/text_field.h"

namespace platform {
namespace gtk {
namespace {

// The dialog's two GTK widgets: the top-level window and the fixed container that holds every
// control at a pixel position. CreateNativeDialog makes it and stores it in the dialog's native
// pointer, and DestroyNativeDialog deletes it.
struct NativeDialog {
  GtkWidget* toplevel = nullptr;
  GtkWidget* fixed = nullptr;
};

// Cast the model's opaque native pointers back. For a list or a multi-line field, WidgetOf gives
// the outer scrolled window, not the widget inside it.
NativeDialog* DialogOf(Window* dialog) { return static_cast<NativeDialog*>(dialog->dialog->native); }
GtkWidget* WidgetOf(Window* control) { return static_cast<GtkWidget*>(control->control->native); }

// Set while the model is copied into a widget: its signals are not the user's.
bool& Syncing() {
  // A single flag shared by every dialog. Sync and DestroyNativeDialog set it around their widget
  // changes so that the signals those changes emit reach no handler.
  static bool syncing = false;
  return syncing;
}

// Every signal handler starts here: it gets null while the model is being copied into widgets,
// otherwise the control that was connected as user data.
Window* ControlFrom(gpointer data) { return Syncing() ? nullptr : static_cast<Window*>(data); }

std::string Utf8(const std::string& sjis) { return Cp932ToUtf8(sjis); }

// Serves buttons, check boxes and radio buttons. Switching radios emits "clicked" on both the
// button turned off and the one turned on, so only the now-active one reaches the core.
void OnClicked(GtkButton* button, gpointer data) {
  Window* control = ControlFrom(data);
  if (!control) return;
  // A radio button that was switched off by its neighbour says nothing.
  if (GTK_IS_RADIO_BUTTON(button) && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) return;
  core::OnControlClicked(control);
}

void Sync(Window* control);

// When EntryTextSjis gives no value, nothing is reported; the entry is instead reset from the
// model's text through Sync.
void OnEntryChanged(GtkEditable* editable, gpointer data) {
  Window* control = ControlFrom(data);
  if (!control) return;
  if (auto sjis = EntryTextSjis(control, GTK_ENTRY(editable))) core::OnControlText(control, *sjis);
  else Sync(control);
}

// Reports the active index, which is -1 when no item is active.
void OnComboChanged(GtkComboBox* combo, gpointer data) {
  if (Window* control = ControlFrom(data)) core::OnControlValue(control, gtk_combo_box_get_active(combo));
}

// GTK passes a null row when the selection is cleared; that is reported as -1.
void OnRowSelected(GtkListBox*, GtkListBoxRow* row, gpointer data) {
  if (Window* control = ControlFrom(data)) core::OnControlValue(control, row ? gtk_list_box_row_get_index(row) : -1);
}

// The scale's double value is truncated toward zero before it goes to the core.
void OnScaleChanged(GtkRange* range, gpointer data) {
  if (Window* control = ControlFrom(data)) core::OnControlValue(control, static_cast<int>(gtk_range_get_value(range)));
}

// Returning TRUE stops GTK's own key handling. Escape cancels the dialog. Enter goes to the core
// as the dialog's Enter, except in a text view, where it stays a line break.
gboolean OnDialogKey(GtkWidget* toplevel, GdkEventKey* event, gpointer data) {
  auto* dialog = static_cast<Window*>(data);
  if (event->keyval == GDK_KEY_Escape) {
    core::OnDialogCancel(dialog);
    return TRUE;
  }
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
    if (focus && GTK_IS_TEXT_VIEW(focus)) return FALSE;  // a new line in a multi-line field
    core::OnDialogEnter(dialog);
    return TRUE;
  }
  return FALSE;
}

// Returning TRUE keeps GTK from destroying the window on a close request; closing becomes a cancel
// that the core handles.
gboolean OnDialogDelete(GtkWidget*, GdkEvent*, gpointer data) {
  core::OnDialogCancel(static_cast<Window*>(data));
  return TRUE;
}

// Creates the widget for one control and connects its signals with the control as user data.
// Static text and multi-line fields get no signal, so they report nothing. Button texts go through
// GTK's mnemonic parsing.
GtkWidget* MakeWidget(Window* control, GSList** radioGroup) {
  ControlState* c = control->control;
  std::string text = Utf8(c->textSjis);
  GtkWidget* w = nullptr;
  switch (c->kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton:
      w = gtk_button_new_with_mnemonic(text.c_str());
      g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), control);
      break;
    case ControlKind::CheckBox:
      w = gtk_check_button_new_with_mnemonic(text.c_str());
      g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), control);
      break;
    case ControlKind::RadioButton:
      // radioGroup carries the group from one radio to the next in control order, and WS_GROUP
      // starts a new one. For example, A(WS_GROUP), B, C, D(WS_GROUP), E make the groups {A, B, C}
      // and {D, E}.
      if (c->style & WS_GROUP) *radioGroup = nullptr;
      w = gtk_radio_button_new_with_mnemonic(*radioGroup, text.c_str());
      *radioGroup = gtk_radio_button_get_group(GTK_RADIO_BUTTON(w));
      g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), control);
      break;
    case ControlKind::Static:
      w = gtk_label_new(text.c_str());
      gtk_label_set_xalign(GTK_LABEL(w), 0);
      gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
      break;
    case ControlKind::Edit:
      if (c->style & ES_MULTILINE) {
        GtkWidget* view = gtk_text_view_new();
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view), !(c->style & ES_READONLY));
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_CHAR);
        // The text view goes inside a scrolled window; Inner finds it again for Sync and for
        // focusing.
        w = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_container_add(GTK_CONTAINER(w), view);
      } else {
        w = gtk_entry_new();
        gtk_editable_set_editable(GTK_EDITABLE(w), !(c->style & ES_READONLY));
        g_signal_connect(w, "changed", G_CALLBACK(OnEntryChanged), control);
      }
      break;
    case ControlKind::ComboBox:
      w = gtk_combo_box_text_new();
      g_signal_connect(w, "changed", G_CALLBACK(OnComboChanged), control);
      break;
    case ControlKind::ListBox: {
      GtkWidget* list = gtk_list_box_new();
      g_signal_connect(list, "row-selected", G_CALLBACK(OnRowSelected), control);
      w = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_container_add(GTK_CONTAINER(w), list);
      break;
    }
    case ControlKind::Trackbar: {
      bool vertical = (c->style & TBS_VERT) != 0;
      // The range 0 to 100 holds only until Sync sets the model's range and position.
      w = gtk_scale_new_with_range(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
      gtk_scale_set_draw_value(GTK_SCALE(w), FALSE);
      g_signal_connect(w, "value-changed", G_CALLBACK(OnScaleChanged), control);
      break;
    }
  }
  return w;
}

// The inner widget of a scrolled one (lists, multi-line fields).
GtkWidget* Inner(GtkWidget* w) {
  // GTK adds a viewport itself when a widget that cannot scroll, such as a list box, is put in a
  // scrolled window; a text view gets none. Inner therefore looks through at most one viewport.
  if (!GTK_IS_SCROLLED_WINDOW(w)) return w;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
  if (GTK_IS_VIEWPORT(child)) child = gtk_bin_get_child(GTK_BIN(child));
  return child;
}

// Copies the control's model state into its widget. The Syncing flag keeps the signals this emits
// (set_active, set_text, remove_all) from being reported back. no_show_all keeps a hidden control
// hidden when show_all runs on the container.
void Sync(Window* control) {
  ControlState* c = control->control;
  GtkWidget* w = WidgetOf(control);
  if (!w) return;
  Syncing() = true;
  gtk_widget_set_sensitive(w, control->enabled);
  gtk_widget_set_no_show_all(w, c->hidden);
  gtk_widget_set_visible(w, !c->hidden);
  std::string text = Utf8(c->textSjis);
  switch (c->kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton: gtk_button_set_label(GTK_BUTTON(w), text.c_str()); break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      gtk_button_set_label(GTK_BUTTON(w), text.c_str());
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c->checked);
      break;
    case ControlKind::Static: gtk_label_set_text(GTK_LABEL(w), text.c_str()); break;
    case ControlKind::Edit:
      if (GTK_IS_ENTRY(w)) {
        // Setting the text only when it differs leaves the entry and its cursor alone when the
        // model already matches, for example after OnEntryChanged has just reported that text.
        if (text != gtk_entry_get_text(GTK_ENTRY(w))) gtk_entry_set_text(GTK_ENTRY(w), text.c_str());
      } else {
        GtkTextView* view = GTK_TEXT_VIEW(Inner(w));
        // The whole buffer is replaced, then scrolled so that the last line is in view.
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(view), text.c_str(), -1);
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(gtk_text_view_get_buffer(view), &end);
        gtk_text_view_scroll_to_iter(view, &end, 0, FALSE, 0, 0);
      }
      break;
    case ControlKind::ComboBox: {
      GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(w);
      // The items are rebuilt on every sync; a selection of -1 leaves no item active.
      gtk_combo_box_text_remove_all(combo);
      for (const std::string& item : c->items) gtk_combo_box_text_append_text(combo, Utf8(item).c_str());
      gtk_combo_box_set_active(GTK_COMBO_BOX(combo), c->selection);
      break;
    }
    case ControlKind::ListBox: {
      GtkListBox* list = GTK_LIST_BOX(Inner(w));
      GList* rows = gtk_container_get_children(GTK_CONTAINER(list));
      // Old rows are destroyed and new ones inserted. show_all makes the new rows visible, because
      // rows added to a list that is already shown stay hidden until shown.
      for (GList* r = rows; r; r = r->next) gtk_widget_destroy(GTK_WIDGET(r->data));
      g_list_free(rows);
      for (const std::string& item : c->items) {
        GtkWidget* label = gtk_label_new(Utf8(item).c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_list_box_insert(list, label, -1);
      }
      gtk_widget_show_all(GTK_WIDGET(list));
      // A selection past the last row finds no row, so it clears the selection just as -1 does.
      GtkListBoxRow* row = c->selection >= 0 ? gtk_list_box_get_row_at_index(list, c->selection) : nullptr;
      if (row) gtk_list_box_select_row(list, row);
      else gtk_list_box_unselect_all(list);
      break;
    }
    case ControlKind::Trackbar:
      // Keeps the range at least one wide: a minimum and maximum of 5 and 5 give 5 to 6.
      gtk_range_set_range(GTK_RANGE(w), c->rangeMin, std::max(c->rangeMin + 1, c->rangeMax));
      gtk_range_set_value(GTK_RANGE(w), c->position);
      break;
  }
  Syncing() = false;
}

// The toolkit's controls are larger than the window system's the layouts
// were made for: each is given at least its own minimum size, and one that
// would then overlap an earlier control moves below it, or beside it when
// the two share a row. A drop-down list's height in the layout is that of
// its open list; closed, it takes its natural height.
constexpr int kControlSpacing = 6;
constexpr int kDialogMargin = 10;

// Edges are half-open, so rectangles that only touch do not overlap.
bool Overlap(const GdkRectangle& a, const GdkRectangle& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Each shown control is checked, in order, against the controls placed before it. If its top lies
// below an earlier one's vertical middle it moves under it, otherwise beside it. For example, with
// an earlier control at y=10 and height 30 (middle 25), a top of 30 moves to y=46 and a top of 20
// moves right. Hidden controls are still put at their spot but neither push others nor grow the
// dialog.
void LayOutControls(Window* dialog, bool firstTime) {
  NativeDialog* native = DialogOf(dialog);
  std::vector<GdkRectangle> placed;
  int width = dialog->dialog->widthPixels, height = dialog->dialog->heightPixels;
  for (Window* control : dialog->dialog->controls) {
    auto* w = static_cast<GtkWidget*>(control->control->native);
    if (!w) continue;
    const Rect& r = control->control->pixels;
    const bool combo = control->control->kind == ControlKind::ComboBox;
    gtk_widget_set_size_request(w, std::max(1, r.Width()), combo ? -1 : std::max(1, r.Height()));
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(w, &minimum, nullptr);
    GdkRectangle at{r.left, r.top, std::max(r.Width(), minimum.width), minimum.height};
    if (!control->control->hidden) {
      for (const GdkRectangle& earlier : placed) {
        if (!Overlap(at, earlier)) continue;
        if (at.y > earlier.y + earlier.height / 2) at.y = earlier.y + earlier.height + kControlSpacing;
        else at.x = earlier.x + earlier.width + kControlSpacing;
      }
      placed.push_back(at);
      width = std::max(width, at.x + at.width + kDialogMargin);
      height = std::max(height, at.y + at.height + kDialogMargin);
    }
    if (firstTime) gtk_fixed_put(GTK_FIXED(native->fixed), w, at.x, at.y);
    else gtk_fixed_move(GTK_FIXED(native->fixed), w, at.x, at.y);
  }
  gtk_widget_set_size_request(native->fixed, width, height);
}

// Room for the caption in the window manager's title bar: its text in the
// toolkit's font, bold (as wide as any manager's caption font or wider), and
// the icon and buttons at the ends.
constexpr int kTitleBarButtonsWidth = 128;

// Measures the title in bold with a copy of the widget's font description, so the widget's own
// font stays as it was, then adds the fixed room for the icon and buttons.
int CaptionWidth(GtkWidget* toplevel, const char* titleUtf8) {
  PangoLayout* layout = gtk_widget_create_pango_layout(toplevel, titleUtf8);
  PangoFontDescription* font = pango_font_description_copy(pango_context_get_font_description(pango_layout_get_context(layout)));
  pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  pango_font_description_free(font);
  g_object_unref(layout);
  return width + kTitleBarButtonsWidth;
}

// The dialog is as wide as its layout or its caption, whichever is wider;
// the controls stay centred in it.
void FitToCaption(Window* dialog) {
  NativeDialog* native = DialogOf(dialog);
  const int width = std::max(dialog->dialog->widthPixels, CaptionWidth(native->toplevel, dialog->titleUtf8.c_str()));
  gtk_widget_set_size_request(native->toplevel, width, -1);
}

}  // namespace

// Gives the dialog's own window once its native part exists; any other window is looked up through
// NativeOf, and null comes back when that finds no record.
GtkWidget* ToplevelOf(Window* window) {
  if (window && window->isDialog && window->dialog && window->dialog->native) return DialogOf(window)->toplevel;
  NativeWindow* native = NativeOf(window);
  return native ? native->toplevel : nullptr;
}

}  // namespace gtk

namespace backend {

// Builds the window but does not show it; ShowNativeDialog does. Each control's widget is stored
// before Sync because Sync finds it through the model. All widgets exist before layout because
// layout reads their sizes, and the key and close signals are connected last.
void CreateNativeDialog(Window* dialog) {
  gtk::EnsureGtk();
  auto* native = new gtk::NativeDialog;
  dialog->dialog->native = native;
  native->toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* toplevel = GTK_WINDOW(native->toplevel);
  gtk_window_set_title(toplevel, dialog->titleUtf8.c_str());
  gtk_window_set_resizable(toplevel, FALSE);
  gtk_window_set_type_hint(toplevel, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (GtkWidget* owner = gtk::ToplevelOf(dialog->owner)) {
    gtk_window_set_transient_for(toplevel, GTK_WINDOW(owner));
    gtk_window_set_position(toplevel, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(toplevel, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_modal(toplevel, dialog->dialog->modal);
  native->fixed = gtk_fixed_new();
  gtk_widget_set_size_request(native->fixed, dialog->dialog->widthPixels, dialog->dialog->heightPixels);
  gtk_widget_set_halign(native->fixed, GTK_ALIGN_CENTER);
  gtk_container_add(GTK_CONTAINER(native->toplevel), native->fixed);
  GSList* radioGroup = nullptr;
  for (Window* control : dialog->dialog->controls) {
    GtkWidget* w = gtk::MakeWidget(control, &radioGroup);
    control->control->native = w;
    gtk::Sync(control);
    if (control->control->kind == ControlKind::DefaultButton) {
      gtk_widget_set_can_default(w, TRUE);
      gtk_window_set_default(toplevel, w);
    }
  }
  gtk::LayOutControls(dialog, true);
  gtk_widget_show_all(native->fixed);
  g_signal_connect(native->toplevel, "key-press-event", G_CALLBACK(gtk::OnDialogKey), dialog);
  g_signal_connect(native->toplevel, "delete-event", G_CALLBACK(gtk::OnDialogDelete), dialog);
}

// Handlers are disconnected and the controls' widget pointers cleared before the window goes, so
// neither Sync nor focusing can reach a destroyed widget.
void DestroyNativeDialog(Window* dialog) {
  auto* native = gtk::DialogOf(dialog);
  if (!native) return;
  g_signal_handlers_disconnect_by_data(native->toplevel, dialog);
  for (Window* control : dialog->dialog->controls) control->control->native = nullptr;
  gtk::Syncing() = true;  // widgets going away report nothing
  gtk_widget_destroy(native->toplevel);
  gtk::Syncing() = false;
  delete native;
  dialog->dialog->native = nullptr;
}

// The visible flag is recorded even when no window exists. On each show, the title that dialog
// initialisation may have changed is applied, and the width is refitted to it.
void ShowNativeDialog(Window* dialog, bool show) {
  auto* native = gtk::DialogOf(dialog);
  dialog->visible = show;
  if (!native) return;
  // The caption as WM_INITDIALOG left it.
  if (show) {
    gtk_window_set_title(GTK_WINDOW(native->toplevel), dialog->titleUtf8.c_str());
    gtk::FitToCaption(dialog);
  }
  if (show) gtk_window_present(GTK_WINDOW(native->toplevel));
  else gtk_widget_hide(native->toplevel);
}

// After the new layout, resizing to 1 x 1 shrinks the window down to its size requests. A negative
// x keeps the position the window already has.
void PlaceNativeDialog(Window* dialog) {
  auto* native = gtk::DialogOf(dialog);
  if (!native) return;
  gtk::LayOutControls(dialog, false);
  gtk::FitToCaption(dialog);
  gtk_window_resize(GTK_WINDOW(native->toplevel), 1, 1);
  if (dialog->dialog->x >= 0) gtk_window_move(GTK_WINDOW(native->toplevel), dialog->dialog->x, dialog->dialog->y);
}

// Text fields are synced through their own function; any other control is synced only while it has
// a widget.
void SyncNativeControl(Window* control) {
  if (IsTextField(control)) {
    gtk::SyncTextField(control);
  } else if (control->control && control->control->native) {
    gtk::Sync(control);
  }
}

// Focus goes to the inner widget, so a list or multi-line field gets it rather than its scrolled
// window.
void FocusNativeControl(Window* control) {
  if (auto* w = static_cast<GtkWidget*>(control->control->native)) gtk_widget_grab_focus(gtk::Inner(w));
}

}  // namespace backend
}  // namespace platform
