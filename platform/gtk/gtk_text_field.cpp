// Text fields as GTK entries in the overlay over the drawing area, placed in
// client pixels (scaled in full screen). Typed text, including what the input
// method commits, is handed to the core; focus changes too.
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/dialog_model.h"
#include "platform/encoding.h"
#include "platform/gtk/gtk_native_window.h"
#include "platform/queue_internal.h"
#include "platform/text_field.h"
#include "platform/window.h"

namespace platform {
namespace gtk {
namespace {

// OnPreedit stores under this key whether the entry holds preedit text, and TextFieldComposing
// reads it.
constexpr const char* kComposingKey = "ombrel-composing";
constexpr const char* kFallbackFace = "IPAGothic, monospace";

// A flag shared by every field and set while SyncTextField writes an entry, so OnChanged does not
// send the core's own text back to it.
bool& Syncing() {
  static bool syncing = false;
  return syncing;
}

// Null when the field has no control or its entry was never made or has been destroyed.
GtkWidget* EntryOf(Window* field) { return field->control ? static_cast<GtkWidget*>(field->control->native) : nullptr; }

// When the strict conversion refuses the text, SyncTextField puts the core's current text back.
// The change that this causes is ignored through Syncing.
void OnChanged(GtkEditable* editable, gpointer data) {
  if (Syncing()) return;
  auto* field = static_cast<Window*>(data);
  if (auto sjis = EntryTextSjis(field, GTK_ENTRY(editable))) core::OnControlText(field, *sjis);
  else SyncTextField(field);
}

void OnPreedit(GtkEntry* entry, gchar* preedit, gpointer) {
  // Stores 0 for an empty or null preedit; GINT_TO_POINTER(0) is null, so TextFieldComposing reads
  // false once composing ends.
  g_object_set_data(G_OBJECT(entry), kComposingKey, GINT_TO_POINTER(preedit && *preedit ? 1 : 0));
}

// The same handler serves focus-in and focus-out, told apart by event->in. FALSE leaves GTK's own
// focus handling to run.
gboolean OnFocus(GtkWidget*, GdkEventFocus* event, gpointer data) {
  core::NoteTextFieldFocus(static_cast<Window*>(data), event->in != 0);
  return FALSE;
}

// The entry's look: the face at the cell height, no frame, as on the picture.
void ApplyFont(GtkWidget* entry, const std::string& faceSjis, int fontHeight) {
  std::string face = Cp932ToUtf8(faceSjis);
  // Characters that could close the quoted family or the rule become spaces. For example, A";
  // color: red becomes A   color: red inside the quotes.
  for (char& c : face)
    if (c == '"' || c == ';' || c == '}' || c == '{') c = ' ';
  std::string css = "entry { border: none; border-radius: 0; padding: 0; min-height: 0; box-shadow: none; "
                    "font-family: \"" + face + "\", " + kFallbackFace + "; font-size: " +
                    std::to_string(std::max(1, fontHeight)) + "px; }";
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  // The style context keeps its own reference to the provider, so the local reference is dropped
  // right after.
  gtk_style_context_add_provider(gtk_widget_get_style_context(entry), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// Uses the client pixel centres from ClientToArea and steps back half a scaled pixel. For example,
// at scale 2 with no offset, left 10 and right 20 give x0 21 and x1 41, with half 20/10/2 = 1, so
// the margin is 20 and the width 20. At scale 1, x0 10.5 less 0.5 gives 10.
void Place(Window* field) {
  GtkWidget* entry = EntryOf(field);
  if (!entry) return;
  const Rect& r = field->control->pixels;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Client pixel centres, so the edges sit half a scaled pixel outside.
  ClientToArea(field->owner, r.left, r.top, &x0, &y0);
  ClientToArea(field->owner, r.right, r.bottom, &x1, &y1);
  // max(1, ...) keeps an empty rectangle from dividing by zero.
  double half = (x1 - x0) / std::max(1, r.Width()) / 2;
  gtk_widget_set_margin_start(entry, static_cast<int>(x0 - half));
  gtk_widget_set_margin_top(entry, static_cast<int>(y0 - half));
  gtk_widget_set_size_request(entry, std::max(1, static_cast<int>(x1 - x0)), std::max(1, static_cast<int>(y1 - y0)));
}

}  // namespace

// Runs on every allocation of the drawing area, so the fields follow the scale. Overlay children
// without the field tag, such as the area itself, are skipped, as are records IsWindow no longer
// accepts.
void PlaceTextFields(Window* window) {
  NativeWindow* native = NativeOf(window);
  if (!native) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(native->overlay));
  for (GList* c = children; c; c = c->next) {
    auto* field = static_cast<Window*>(g_object_get_data(G_OBJECT(c->data), "ombrel-field"));
    if (field && IsWindow(field)) Place(field);
  }
  g_list_free(children);
}

bool TextFieldComposing(Window* field) {
  GtkWidget* entry = EntryOf(field);
  return entry && g_object_get_data(G_OBJECT(entry), kComposingKey) != nullptr;
}

// Text the engine cannot hold in Shift-JIS is refused, not mangled.
std::optional<std::string> EntryTextSjis(Window* control, GtkEntry* entry) {
  // On failure the core is told and nullopt is returned, and the caller then resyncs the entry.
  std::optional<std::string> sjis = Utf8ToCp932Strict(gtk_entry_get_text(entry));
  if (!sjis) core::RefuseUnmappableInput(control);
  return sjis;
}

// Equal text is not set again. Both writes happen under the flag, so neither reaches the core.
void SyncTextField(Window* field) {
  GtkWidget* entry = EntryOf(field);
  if (!entry) return;
  std::string text = Cp932ToUtf8(field->control->textSjis);
  Syncing() = true;
  if (text != gtk_entry_get_text(GTK_ENTRY(entry))) gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
  gtk_widget_set_sensitive(entry, field->enabled);
  Syncing() = false;
}

}  // namespace gtk

namespace backend {

// control->native is set before SyncTextField and Place, since both find the entry through it. The
// signals are connected after the first sync, and the font width parameter is unused.
void CreateNativeTextField(Window* field, const std::string& faceSjis, int, int fontHeight) {
  gtk::NativeWindow* native = gtk::NativeOf(field->owner);
  if (!native) return;
  GtkWidget* entry = gtk_entry_new();
  field->control->native = entry;
  // The tag PlaceTextFields uses to find the field from the overlay's children.
  g_object_set_data(G_OBJECT(entry), "ombrel-field", field);
  gtk_entry_set_has_frame(GTK_ENTRY(entry), FALSE);
  // Start alignment makes the margins set by Place act as an offset from the overlay's top-left
  // corner.
  gtk_widget_set_halign(entry, GTK_ALIGN_START);
  gtk_widget_set_valign(entry, GTK_ALIGN_START);
  gtk::ApplyFont(entry, faceSjis, fontHeight);
  gtk::SyncTextField(field);
  g_signal_connect(entry, "changed", G_CALLBACK(gtk::OnChanged), field);
  g_signal_connect(entry, "preedit-changed", G_CALLBACK(gtk::OnPreedit), field);
  g_signal_connect(entry, "focus-in-event", G_CALLBACK(gtk::OnFocus), field);
  g_signal_connect(entry, "focus-out-event", G_CALLBACK(gtk::OnFocus), field);
  gtk_overlay_add_overlay(GTK_OVERLAY(native->overlay), entry);
  gtk::Place(field);
  gtk_widget_show(entry);
}

void DestroyNativeTextField(Window* field) {
  GtkWidget* entry = gtk::EntryOf(field);
  if (!entry) return;
  // Handlers are removed before destroy, so no signal reaches the field while the entry goes away.
  // Clearing native afterwards makes EntryOf return null.
  g_signal_handlers_disconnect_by_data(entry, field);
  gtk_widget_destroy(entry);
  field->control->native = nullptr;
}

}  // namespace backend
}  // namespace platform
