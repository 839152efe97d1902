// Native windows of the GTK backend: a fixed-size top-level window holding a
// menu slot and a drawing area of exactly the client size, centred on the
// primary monitor, with caption, topmost, cursor and full-screen switching.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/gtk/gtk_cursor.h"
#include "platform/gtk/gtk_native_window.h"
#include "platform/window.h"

namespace platform {
namespace gtk {
namespace {

std::vector<std::unique_ptr<NativeWindow>>& NativeWindows() {
  static std::vector<std::unique_ptr<NativeWindow>> windows;
  return windows;
}

bool WantsDecorations(const Window* window) { return (window->style & WS_CAPTION) != 0; }

// No maximise box and no sizing frame, as the window manager is told it.
void OnToplevelRealize(GtkWidget* toplevel, gpointer) {
  GdkWindow* gdkWindow = gtk_widget_get_window(toplevel);
  gdk_window_set_functions(gdkWindow, static_cast<GdkWMFunction>(GDK_FUNC_ALL | GDK_FUNC_RESIZE | GDK_FUNC_MAXIMIZE));
  gdk_window_set_decorations(gdkWindow,
                             static_cast<GdkWMDecoration>(GDK_DECOR_ALL | GDK_DECOR_RESIZEH | GDK_DECOR_MAXIMIZE));
  // The engine paces its own presents (a cursor cell, a step of an effect).
  // Frame sync with the compositor would cost a round trip to the display at
  // the end of every frame (GDK asks the root window which manager runs, and
  // again each frame when none does) and, under a compositor, its frame-drawn
  // messages: two wake-ups a present instead of one at a resting wait.
  if (GDK_IS_X11_WINDOW(gdkWindow)) gdk_x11_window_set_frame_sync_enabled(gdkWindow, FALSE);
}

void OnAreaRealize(GtkWidget* area, gpointer data) {
  NativeWindow* native = NativeOf(static_cast<Window*>(data));
  if (native) gdk_window_set_cursor(gtk_widget_get_window(area), native->cursor);
}

void OnAreaAllocated(GtkWidget*, GdkRectangle*, gpointer data) { PlaceTextFields(static_cast<Window*>(data)); }

void OnMonitorsChanged(GdkScreen* screen, gpointer data) {
  GdkRectangle geometry = PrimaryMonitorGeometry();
  GdkVisual* visual = gdk_screen_get_system_visual(screen);
  core::OnDisplayChange(static_cast<Window*>(data), geometry.width, geometry.height,
                        visual ? gdk_visual_get_depth(visual) : 24);
}

// The rows the bar asks for at the window's width, which is what it will be
// given; its allocation may still be that of another width, or none yet.
int MenuSlotHeight(const NativeWindow* native) {
  if (!native->menuSlot || !gtk_widget_get_visible(native->menuSlot)) return 0;
  int height = 0;
  gtk_widget_get_preferred_height(native->menuSlot, nullptr, &height);
  return std::max(0, height);
}

// Where the client window (menu bar and picture) goes for the picture to be
// centred on the primary monitor.
GdkPoint CentredOrigin(const Window* window, const NativeWindow* native) {
  GdkRectangle screen = PrimaryMonitorGeometry();
  return GdkPoint{screen.x + screen.width / 2 - window->clientWidth / 2,
                  screen.y + screen.height / 2 - window->clientHeight / 2 - MenuSlotHeight(native)};
}

// The frame the window manager will put round a window not yet shown, asked
// for with _NET_REQUEST_FRAME_EXTENTS (a manager that offers it answers at
// once; the wait for the answer is bounded).
GtkBorder RequestedFrameExtents(GtkWidget* toplevel) {
  GtkBorder border{};
  GdkScreen* screen = gtk_widget_get_screen(toplevel);
  if (!GDK_IS_X11_SCREEN(screen) ||
      !gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")))
    return border;
  gtk_widget_realize(toplevel);
  GdkWindow* gdkWindow = gtk_widget_get_window(toplevel);
  Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
  const ::Window xid = GDK_WINDOW_XID(gdkWindow);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xid;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  for (int attempt = 0; attempt < 25; ++attempt) {
    XSync(display, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, xid, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                                         &after, &data) == Success;
    if (read && data && format == 32 && count == 4) {
      const auto* sides = reinterpret_cast<const long*>(data);
      border = GtkBorder{static_cast<gint16>(sides[0]), static_cast<gint16>(sides[1]), static_cast<gint16>(sides[2]),
                         static_cast<gint16>(sides[3])};
    }
    if (data) XFree(data);
    if (read && count == 4) break;
    g_usleep(8000);
  }
  return border;
}

}  // namespace

NativeWindow* NativeOf(Window* window) { return window ? static_cast<NativeWindow*>(window->native) : nullptr; }

}  // namespace gtk

namespace backend {

using gtk::NativeOf;
using gtk::NativeWindow;

void CreateNativeWindow(Window* window) {
  gtk::EnsureGtk();
  auto owned = std::make_unique<NativeWindow>();
  NativeWindow* native = owned.get();
  gtk::NativeWindows().push_back(std::move(owned));
  window->native = native;

  native->toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* toplevel = GTK_WINDOW(native->toplevel);
  gtk_window_set_title(toplevel, window->titleUtf8.c_str());
  gtk_window_set_resizable(toplevel, FALSE);
  // Positions name the client window itself, not the frame around it, so a
  // centred window has its client area centred.
  gtk_window_set_gravity(toplevel, GDK_GRAVITY_STATIC);
  gtk_window_set_decorated(toplevel, gtk::WantsDecorations(window));
  if (NativeWindow* owner = NativeOf(window->owner)) gtk_window_set_transient_for(toplevel, GTK_WINDOW(owner->toplevel));

  native->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  native->menuSlot = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  native->area = gtk_drawing_area_new();
  gtk_widget_set_size_request(native->area, window->clientWidth, window->clientHeight);
  // Widgets over the picture (text fields, the bar in full screen) lie in an
  // overlay above the drawing area, which keeps its size.
  native->overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(native->overlay), native->area);
  // The menu bar asks for the client's width and wraps onto more rows.
  gtk_box_pack_start(GTK_BOX(native->box), native->menuSlot, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(native->box), native->overlay, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(native->toplevel), native->box);
  gtk_widget_show_all(native->box);

  g_signal_connect(native->toplevel, "realize", G_CALLBACK(gtk::OnToplevelRealize), window);
  g_signal_connect(native->area, "realize", G_CALLBACK(gtk::OnAreaRealize), window);
  g_signal_connect(native->area, "draw", G_CALLBACK(gtk::DrawClientArea), window);
  g_signal_connect(native->area, "size-allocate", G_CALLBACK(gtk::OnAreaAllocated), window);
  gtk::ConnectInputSignals(window);
  if (GdkScreen* screen = gtk_widget_get_screen(native->toplevel))
    native->monitorsChangedHandler =
        g_signal_connect(screen, "monitors-changed", G_CALLBACK(gtk::OnMonitorsChanged), window);

  gtk::RebuildPicture(window);
  CenterNativeWindow(window);
}

void DestroyNativeWindow(Window* window) {
  NativeWindow* native = NativeOf(window);
  if (!native) return;
  if (native->monitorsChangedHandler)
    g_signal_handler_disconnect(gtk_widget_get_screen(native->toplevel), native->monitorsChangedHandler);
  // Destroying emits focus and unmap signals; none of them may reach a window
  // record that is going away.
  g_signal_handlers_disconnect_by_data(native->area, window);
  g_signal_handlers_disconnect_by_data(native->toplevel, window);
  gtk_widget_destroy(native->toplevel);
  if (native->cursor) g_object_unref(native->cursor);
  if (native->picture) cairo_surface_destroy(native->picture);
  window->native = nullptr;
  auto& list = gtk::NativeWindows();
  list.erase(std::remove_if(list.begin(), list.end(), [native](const auto& n) { return n.get() == native; }),
             list.end());
}

void ShowNativeWindow(Window* window, int command) {
  NativeWindow* native = NativeOf(window);
  if (!native) return;
  GtkWindow* toplevel = GTK_WINDOW(native->toplevel);
  // The bar is attached after the window was made: placed again with its
  // rows before it first appears, the picture is centred.
  if (command != SW_HIDE && !native->shownOnce) {
    CenterNativeWindow(window);
    native->shownOnce = true;
  }
  switch (command) {
    case SW_HIDE:
      gtk_widget_hide(native->toplevel);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      gtk_widget_show(native->toplevel);
      gtk_window_iconify(toplevel);
      break;
    default:
      gtk_widget_show(native->toplevel);
      gtk_window_deiconify(toplevel);
      gtk_window_present(toplevel);
      break;
  }
}

void SetNativeTitle(Window* window) {
  if (NativeWindow* native = NativeOf(window))
    gtk_window_set_title(GTK_WINDOW(native->toplevel), window->titleUtf8.c_str());
}

void ResizeNativeClient(Window* window) {
  NativeWindow* native = NativeOf(window);
  if (!native) return;
  if (!native->fullscreen) gtk_widget_set_size_request(native->area, window->clientWidth, window->clientHeight);
  gtk::PlaceMenuBar(window);  // its rows follow the new width
  gtk::RebuildPicture(window);
}

void CenterNativeWindow(Window* window) {
  NativeWindow* native = NativeOf(window);
  if (!native || native->fullscreen) return;
  const GdkPoint origin = gtk::CentredOrigin(window, native);
  gtk_window_move(GTK_WINDOW(native->toplevel), origin.x, origin.y);
}

Rect NativeWindowRect(Window* window) {
  NativeWindow* native = NativeOf(window);
  if (!native) return Rect{};
  GdkWindow* gdkWindow = gtk_widget_get_window(native->toplevel);
  if (gdkWindow && gtk_widget_get_mapped(native->toplevel)) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdkWindow, &frame);
    return Rect{frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
  }
  // Not shown yet: it is centred when it first appears (windows of other
  // kinds go where they were last moved).
  GdkPoint origin;
  if (native->shownOnce || native->fullscreen) gtk_window_get_position(GTK_WINDOW(native->toplevel), &origin.x, &origin.y);
  else origin = gtk::CentredOrigin(window, native);
  const GtkBorder frame = gtk::RequestedFrameExtents(native->toplevel);
  const int height = window->clientHeight + (native->fullscreen ? 0 : gtk::MenuSlotHeight(native));
  return Rect{origin.x - frame.left, origin.y - frame.top, origin.x + window->clientWidth + frame.right,
              origin.y + height + frame.bottom};
}

void SetNativeStyle(Window* window) {
  NativeWindow* native = NativeOf(window);
  if (native && !native->fullscreen)
    gtk_window_set_decorated(GTK_WINDOW(native->toplevel), gtk::WantsDecorations(window));
}

void SetNativeTopmost(Window* window, bool topmost) {
  if (NativeWindow* native = NativeOf(window)) gtk_window_set_keep_above(GTK_WINDOW(native->toplevel), topmost);
}

bool SetNativeFullscreen(Window* window, bool on) {
  NativeWindow* native = NativeOf(window);
  if (!native) return false;
  if (native->fullscreen == on) return true;
  GtkWindow* toplevel = GTK_WINDOW(native->toplevel);
  if (on) {
    GdkRectangle screen = gtk::PrimaryMonitorGeometry();
    if (screen.width <= 0 || screen.height <= 0) return false;
    native->fullscreen = true;
    // A fixed-size window may not be made full screen; the area takes what
    // the window gets and the picture is scaled into it.
    gtk_widget_set_size_request(native->area, -1, -1);
    gtk_window_set_resizable(toplevel, TRUE);
    gtk_window_set_decorated(toplevel, FALSE);
    // Placed by hand as well, for displays without a window manager.
    gtk_window_move(toplevel, screen.x, screen.y);
    gtk_window_resize(toplevel, screen.width, screen.height);
    gtk_window_fullscreen(toplevel);
  } else {
    native->fullscreen = false;
    gtk_window_unfullscreen(toplevel);
    gtk_widget_set_size_request(native->area, window->clientWidth, window->clientHeight);
    gtk_window_set_resizable(toplevel, FALSE);
    gtk_window_set_decorated(toplevel, gtk::WantsDecorations(window));
    gtk_window_resize(toplevel, 1, 1);  // back to the natural, client-sized window
    CenterNativeWindow(window);
  }
  gtk_widget_queue_draw(native->area);
  gtk::PlaceMenuBar(window);
  return true;
}

bool IsNativeForeground(Window* window) {
  NativeWindow* native = NativeOf(window);
  return native && gtk_widget_get_visible(native->toplevel) && gtk_window_is_active(GTK_WINDOW(native->toplevel));
}

void SetNativeCursor(Window* window, CursorHandle cursor) {
  NativeWindow* native = NativeOf(window);
  if (!native) return;
  if (native->cursor) g_object_unref(native->cursor);
  native->cursor = gtk::MakeGdkCursor(gtk_widget_get_display(native->toplevel), cursor);
  if (GdkWindow* gdkWindow = gtk_widget_get_window(native->area)) gdk_window_set_cursor(gdkWindow, native->cursor);
}

}  // namespace backend
}  // namespace platform
