// Message boxes as GTK message dialogs. The core runs the modal loop; the
// dialog only records the answer (the response event itself ends the loop's
// blocking wait), and its close box gives the box's negative answer.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/gtk/gtk_native_window.h"
#include "platform/message_box.h"

namespace platform {
namespace backend {

struct NativeMessageBox {
  GtkWidget* dialog = nullptr;
  unsigned type = 0;
  bool answered = false;
  int answer = IDOK;
};

}  // namespace backend

namespace gtk {
namespace {

constexpr unsigned kButtonsMask = 0xF;
constexpr unsigned kIconMask = 0xF0;
constexpr const char* kOkLabel = "OK";
constexpr const char* kCancelLabel = "キャンセル";
constexpr const char* kYesLabel = "はい";
constexpr const char* kNoLabel = "いいえ";

struct ButtonRow {
  const char* label;
  int response;
};

std::vector<std::unique_ptr<backend::NativeMessageBox>>& OpenBoxes() {
  static std::vector<std::unique_ptr<backend::NativeMessageBox>> boxes;
  return boxes;
}

std::vector<ButtonRow> ButtonsFor(unsigned type) {
  switch (type & kButtonsMask) {
    case MB_YESNO: return {{kYesLabel, GTK_RESPONSE_YES}, {kNoLabel, GTK_RESPONSE_NO}};
    case MB_OKCANCEL: return {{kOkLabel, GTK_RESPONSE_OK}, {kCancelLabel, GTK_RESPONSE_CANCEL}};
    default: return {{kOkLabel, GTK_RESPONSE_OK}};
  }
}

GtkMessageType MessageTypeFor(unsigned type) {
  switch (type & kIconMask) {
    case MB_ICONSTOP: return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION: return GTK_MESSAGE_QUESTION;
    case MB_ICONEXCLAMATION: return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
  }
}

int NegativeAnswer(unsigned type) {
  switch (type & kButtonsMask) {
    case MB_YESNO: return IDNO;
    case MB_OKCANCEL: return IDCANCEL;
    default: return IDOK;
  }
}

int AnswerFor(unsigned type, int response) {
  switch (response) {
    case GTK_RESPONSE_OK: return IDOK;
    case GTK_RESPONSE_CANCEL: return IDCANCEL;
    case GTK_RESPONSE_YES: return IDYES;
    case GTK_RESPONSE_NO: return IDNO;
    default: return NegativeAnswer(type);  // the close box, Esc
  }
}

void OnResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* box = static_cast<backend::NativeMessageBox*>(data);
  if (box->answered) return;
  box->answered = true;
  box->answer = AnswerFor(box->type, response);
  gtk_widget_hide(GTK_WIDGET(dialog));
}

// The close box answers like a button, and the dialog stays until polled.
gboolean OnDelete(GtkWidget* dialog, GdkEvent*, gpointer) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
  return TRUE;
}

}  // namespace
}  // namespace gtk

namespace backend {

NativeMessageBox* OpenNativeMessageBox(Window* owner, const std::string& textUtf8, const std::string& captionUtf8,
                                       unsigned type) {
  gtk::EnsureGtk();
  auto owned = std::make_unique<NativeMessageBox>();
  NativeMessageBox* box = owned.get();
  gtk::OpenBoxes().push_back(std::move(owned));
  box->type = type;

  // The owner may be a dialog (the input dialog's refusals). A box owned by
  // a window not on the screen yet (a script error before the window is
  // shown) is centred on the screen instead of on that window.
  GtkWidget* ownerToplevel = gtk::ToplevelOf(owner);
  GtkWindow* parent = ownerToplevel && gtk_widget_get_visible(ownerToplevel) ? GTK_WINDOW(ownerToplevel) : nullptr;
  // The text goes in as plain text: "%s" keeps any '%' or markup in it literal.
  GtkWidget* dialog = gtk_message_dialog_new(parent, owner ? GTK_DIALOG_MODAL : GtkDialogFlags{},
                                             gtk::MessageTypeFor(type), GTK_BUTTONS_NONE, "%s", textUtf8.c_str());
  box->dialog = GTK_WIDGET(g_object_ref(dialog));
  gtk_window_set_title(GTK_WINDOW(dialog), captionUtf8.c_str());
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  if (!parent) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  std::vector<gtk::ButtonRow> buttons = gtk::ButtonsFor(type);
  for (const auto& button : buttons) gtk_dialog_add_button(GTK_DIALOG(dialog), button.label, button.response);
  const bool second = (type & MB_DEFBUTTON2) && buttons.size() > 1;
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons[second ? 1 : 0].response);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk::OnResponse), box);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(gtk::OnDelete), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
  return box;
}

bool PollNativeMessageBox(NativeMessageBox* box, int* answer) {
  if (!box->answered) return false;
  *answer = box->answer;
  gtk_widget_destroy(box->dialog);
  g_object_unref(box->dialog);
  auto& boxes = gtk::OpenBoxes();
  boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [box](const auto& b) { return b.get() == box; }),
              boxes.end());
  return true;
}

}  // namespace backend
}  // namespace platform
