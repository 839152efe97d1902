// A GTK menu bar whose items wrap onto further rows at a given width.
#pragma once

#include <gtk/gtk.h>

namespace platform::gtk {

GtkWidget* NewWrappingMenuBar();
// The rows are counted for this width (the client's, or the monitor's in
// full screen); the bar asks for that width and the height of its rows.
void SetMenuBarWrapWidth(GtkWidget* bar, int width);

}  // namespace platform::gtk
