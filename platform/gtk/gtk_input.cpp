// Input of the GTK backend. The handlers only hand events to the core (which
// queues messages and tracks key state); no engine code runs inside GTK.
// Mouse input comes from the drawing area alone, so clicks on menus and
// dialogs never reach the game. Also the pointer position and warping.
#include <cmath>

#include <gdk/gdkx.h>

#include "platform/backend.h"
#include "platform/gtk/gtk_key_map.h"
#include "platform/gtk/gtk_native_window.h"
#include "platform/text_field.h"

namespace platform {
namespace gtk {
namespace {

constexpr int kWheelNotch = 120;

Window* WindowOf(gpointer data) { return static_cast<Window*>(data); }

// A focused text field gets the key too, unless it is one of the keys that
// end typing there (the field's procedure hears of those as WM_KEYDOWN);
// while the input method composes, every key is the input method's.
gboolean GoesToTextField(Window* window, const GdkEventKey* event) {
  Window* field = FocusedTextField(window);
  if (!field) return FALSE;
  if (TextFieldComposing(field)) return TRUE;
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_Escape: return FALSE;
    default: return TRUE;
  }
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  if (event->send_event && BarToOpen()) {
    OpenMenuBarNow();
    return TRUE;
  }
  Window* window = WindowOf(data);
  unsigned vk = VirtualKeyForEvent(event);
  uint32_t character = CharacterForKeyval(event->keyval, (event->state & GDK_CONTROL_MASK) != 0);
  bool toField = GoesToTextField(window, event);
  Window* field = FocusedTextField(window);
  if ((vk != 0 || character != 0) && !(field && TextFieldComposing(field))) core::OnKey(window, vk, true, character);
  // Otherwise always handled: GTK's own F10, mnemonic and focus keys would
  // act before the window procedure decides.
  return toField ? FALSE : TRUE;
}

gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
  Window* window = WindowOf(data);
  unsigned vk = VirtualKeyForEvent(event);
  bool toField = GoesToTextField(window, event);
  if (vk != 0) core::OnKey(window, vk, false, 0);
  return toField ? FALSE : TRUE;
}

gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
  // Double and triple clicks come as extra events after the plain presses.
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
  unsigned vk = event->button == GDK_BUTTON_PRIMARY ? VK_LBUTTON
                : event->button == GDK_BUTTON_SECONDARY ? VK_RBUTTON
                                                        : 0;
  if (vk == 0) return TRUE;
  Window* window = WindowOf(data);
  int x = 0, y = 0;
  AreaToClient(window, event->x, event->y, &x, &y);
  core::OnMouseButton(window, vk, event->type == GDK_BUTTON_PRESS, x, y);
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  Window* window = WindowOf(data);
  if (NativeWindow* native = NativeOf(window)) native->virtualPointerActive = false;
  int x = 0, y = 0;
  AreaToClient(window, event->x, event->y, &x, &y);
  core::OnMouseMove(window, x, y);
  return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  Window* window = WindowOf(data);
  NativeWindow* native = NativeOf(window);
  if (!native) return TRUE;
  int x = 0, y = 0;
  AreaToClient(window, event->x, event->y, &x, &y);
  // Positive deltas turn the wheel away from the user, as the window system counts.
  switch (event->direction) {
    case GDK_SCROLL_UP: core::OnWheel(window, kWheelNotch, x, y); break;
    case GDK_SCROLL_DOWN: core::OnWheel(window, -kWheelNotch, x, y); break;
    case GDK_SCROLL_SMOOTH:
      native->scrollAccumulator -= event->delta_y * kWheelNotch;
      while (native->scrollAccumulator >= kWheelNotch) {
        native->scrollAccumulator -= kWheelNotch;
        core::OnWheel(window, kWheelNotch, x, y);
      }
      while (native->scrollAccumulator <= -kWheelNotch) {
        native->scrollAccumulator += kWheelNotch;
        core::OnWheel(window, -kWheelNotch, x, y);
      }
      break;
    default: break;
  }
  return TRUE;
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  core::OnFocusChange(WindowOf(data), true);
  return FALSE;
}

gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  core::OnFocusChange(WindowOf(data), false);
  return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  core::OnCloseRequest(WindowOf(data));
  return TRUE;  // the window procedure decides whether the window goes
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)
    core::OnIconify(WindowOf(data), (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  return FALSE;
}

GdkDevice* PointerDevice(GtkWidget* widget) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

}  // namespace

void ConnectInputSignals(Window* window) {
  NativeWindow* native = NativeOf(window);
  gtk_widget_add_events(native->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                          GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(native->area, "button-press-event", G_CALLBACK(OnButton), window);
  g_signal_connect(native->area, "button-release-event", G_CALLBACK(OnButton), window);
  g_signal_connect(native->area, "motion-notify-event", G_CALLBACK(OnMotion), window);
  g_signal_connect(native->area, "scroll-event", G_CALLBACK(OnScroll), window);
  g_signal_connect(native->toplevel, "key-press-event", G_CALLBACK(OnKeyPress), window);
  g_signal_connect(native->toplevel, "key-release-event", G_CALLBACK(OnKeyRelease), window);
  g_signal_connect(native->toplevel, "focus-in-event", G_CALLBACK(OnFocusIn), window);
  g_signal_connect(native->toplevel, "focus-out-event", G_CALLBACK(OnFocusOut), window);
  g_signal_connect(native->toplevel, "delete-event", G_CALLBACK(OnDelete), window);
  g_signal_connect(native->toplevel, "window-state-event", G_CALLBACK(OnWindowState), window);
}

}  // namespace gtk

namespace backend {

using gtk::NativeOf;
using gtk::NativeWindow;

void GetNativePointer(Window* window, int* x, int* y) {
  NativeWindow* native = NativeOf(window);
  GdkWindow* areaWindow = native ? gtk_widget_get_window(native->area) : nullptr;
  GdkDevice* pointer = native ? gtk::PointerDevice(native->area) : nullptr;
  if (native && native->virtualPointerActive) {
    *x = native->virtualPointerX;
    *y = native->virtualPointerY;
    return;
  }
  if (!areaWindow || !pointer) {
    core::LastPointer(x, y);
    return;
  }
  double ax = 0, ay = 0;
  gdk_window_get_device_position_double(areaWindow, pointer, &ax, &ay, nullptr);
  gtk::AreaToClient(window, ax, ay, x, y);
}

void WarpNativePointer(Window* window, int x, int y) {
  core::SetLastPointer(x, y);
  NativeWindow* native = NativeOf(window);
  if (!native) return;
  GdkWindow* areaWindow = gtk_widget_get_window(native->area);
  GdkDevice* pointer = gtk::PointerDevice(native->area);
  GdkDisplay* display = gtk_widget_get_display(native->area);
  // Only X11 lets a client move the pointer, and only over a mapped window.
  if (areaWindow && pointer && GDK_IS_X11_DISPLAY(display) && gtk_widget_get_mapped(native->area)) {
    double ax = 0, ay = 0;
    gtk::ClientToArea(window, x, y, &ax, &ay);
    int originX = 0, originY = 0;
    gdk_window_get_origin(areaWindow, &originX, &originY);
    gdk_device_warp(pointer, gtk_widget_get_screen(native->area), originX + static_cast<int>(std::floor(ax)),
                    originY + static_cast<int>(std::floor(ay)));
    native->virtualPointerActive = false;
    return;
  }
  native->virtualPointerActive = true;
  native->virtualPointerX = x;
  native->virtualPointerY = y;
}

}  // namespace backend
}  // namespace platform
