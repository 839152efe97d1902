// What the GTK backend keeps for each platform window (widgets, the screen
// copy of the backing image, full-screen geometry), shared by its files.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "platform/window_record.h"

namespace platform::gtk {

// Where the client picture sits inside the drawing area: 1:1 at the origin
// when windowed, scaled and centred (letterboxed) in full screen.
struct Placement {
  double scale = 1.0;
  double offsetX = 0.0;
  double offsetY = 0.0;
};

struct NativeWindow {
  GtkWidget* toplevel = nullptr;
  GtkWidget* box = nullptr;        // vertical: menu slot, then the drawing area
  GtkWidget* menuSlot = nullptr;   // the menu bar goes here
  GtkWidget* overlay = nullptr;    // holds the area, text fields and (full screen) the bar
  GtkWidget* area = nullptr;       // the client area
  GtkWidget* menuBar = nullptr;    // built from the window's menu model
  bool menuDirty = false;          // the model changed while a menu was open
  cairo_surface_t* picture = nullptr;  // RGB24 mirror of Window::backing
  GdkCursor* cursor = nullptr;
  gulong monitorsChangedHandler = 0;
  bool fullscreen = false;  // the picture is scaled over the whole monitor
  bool shownOnce = false;   // placed for the bar it has when first shown
  double scrollAccumulator = 0.0;  // smooth-scroll deltas not yet a whole notch
  bool virtualPointerActive = false;  // a warp the display could not perform
  int virtualPointerX = 0;
  int virtualPointerY = 0;
};

NativeWindow* NativeOf(Window* window);
// The GTK window of a top-level window or a dialog, or null.
GtkWidget* ToplevelOf(Window* window);

// Opens the display on first use; ends the program when there is none.
void EnsureGtk();
// Like EnsureGtk, but reports failure instead of ending the program.
bool TryStartGtk(int* argc, char*** argv);

// The primary monitor's geometry in application pixels.
GdkRectangle PrimaryMonitorGeometry();

// Painting (gtk_paint.cpp): the picture mirror, the draw handler.
void RebuildPicture(Window* window);
gboolean DrawClientArea(GtkWidget* area, cairo_t* cr, gpointer window);

// Input (gtk_input.cpp): key, button, motion, wheel, focus, close, iconify.
void ConnectInputSignals(Window* window);

// Text fields over the picture (gtk_text_field.cpp): placed anew when the
// area's placement changes; true while one is composing input-method text.
void PlaceTextFields(Window* window);
bool TextFieldComposing(Window* field);
void SyncTextField(Window* field);
// An entry's text in Shift-JIS. Text with a character Shift-JIS has no form
// for gives nothing and has the control refuse it; the caller shows the
// model's text again.
std::optional<std::string> EntryTextSjis(Window* control, GtkEntry* entry);

// The menu bar (gtk_menu_bar.cpp) moves into the overlay in full screen.
void PlaceMenuBar(Window* window);
// The bar to open once the key press made for it reaches the window's key
// handler, which then opens it (OpenMenuBarNow) with that press as GTK's
// current event.
GtkWidget*& BarToOpen();
void OpenMenuBarNow();

Placement PlacementFor(const Window* window, int areaWidth, int areaHeight);
// Drawing-area coordinates to client pixels of the logical picture.
void AreaToClient(const Window* window, double ax, double ay, int* x, int* y);
void ClientToArea(const Window* window, int x, int y, double* ax, double* ay);

}  // namespace platform::gtk
