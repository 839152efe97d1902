// Cursor pictures (32-bit BGRA, top-down, with a hot spot) made into GDK
// cursors for the client area of a window.
#include "platform/gtk/gtk_cursor.h"

#include "platform/window_record.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace gtk {

GdkPixbuf* PixbufOfCursor(CursorHandle cursor) {
  if (!cursor || cursor->width <= 0 || cursor->height <= 0) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, cursor->width, cursor->height);
  if (!pixbuf) return nullptr;
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < cursor->height; ++y) {
    guchar* out = rows + static_cast<size_t>(y) * stride;
    const uint32_t* in = cursor->pixels.data() + static_cast<size_t>(y) * cursor->width;
    for (int x = 0; x < cursor->width; ++x) {
      uint32_t bgra = in[x];  // B in the low byte, A in the high byte
      out[x * 4 + 0] = static_cast<guchar>((bgra >> 16) & 0xFF);
      out[x * 4 + 1] = static_cast<guchar>((bgra >> 8) & 0xFF);
      out[x * 4 + 2] = static_cast<guchar>(bgra & 0xFF);
      out[x * 4 + 3] = static_cast<guchar>((bgra >> 24) & 0xFF);
    }
  }
  return pixbuf;
}

GdkCursor* MakeGdkCursor(GdkDisplay* display, CursorHandle cursor) {
  GdkPixbuf* pixbuf = display ? PixbufOfCursor(cursor) : nullptr;
  if (!pixbuf) return nullptr;
  GdkCursor* result = gdk_cursor_new_from_pixbuf(display, pixbuf, std::clamp(cursor->hotX, 0, cursor->width - 1),
                                                 std::clamp(cursor->hotY, 0, cursor->height - 1));
  g_object_unref(pixbuf);
  return result;
}

}  // namespace gtk
}  // namespace platform
