// Cursor pictures of the platform layer made into GDK cursors; null stands
// for the standard arrow.
#pragma once

#include <gdk/gdk.h>

#include "platform/input.h"

namespace platform::gtk {

// The cursor's picture as straight (not premultiplied) RGBA; a new
// reference, or null for a null cursor.
GdkPixbuf* PixbufOfCursor(CursorHandle cursor);
// A new reference, or null for a null cursor or one GDK cannot make.
GdkCursor* MakeGdkCursor(GdkDisplay* display, CursorHandle cursor);

}  // namespace platform::gtk
