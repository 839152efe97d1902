// Painting a window from its backing image: the presented rectangles are
// converted into a cairo picture, and the draw handler shows that picture,
// 1:1 when windowed and scaled with black bars in full screen.
#include <algorithm>
#include <cmath>

#include "platform/backend.h"
#include "platform/gtk/gtk_native_window.h"
#include "platform/pixel_convert.h"

namespace platform {
namespace gtk {
namespace {

// Copies the rectangle's rows from the window's BGR image into the RGB24 picture. The rectangle
// must lie inside both the image and the picture: PresentNativeRect clips it to the client, and
// RebuildPicture passes the whole client.
void ConvertRect(Window* window, cairo_surface_t* picture, const Rect& rect) {
  ImageView image = window->Image();
  // The flush here and the dirty mark after the loop bracket the direct writes to the surface's
  // memory, as cairo requires before the surface is drawn from again.
  cairo_surface_flush(picture);
  unsigned char* data = cairo_image_surface_get_data(picture);
  int stride = cairo_image_surface_get_stride(picture);
  for (int y = rect.top; y < rect.bottom; ++y) {
    // The row starts stride bytes per line in, then left 32-bit pixels across. For example, with
    // stride 2560, y 3 and left 10, that is byte 7680 plus 40.
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride) + rect.left;
    ConvertBgrToXrgb(image.PixelAt(rect.left, y), out, static_cast<size_t>(rect.Width()));
  }
  cairo_surface_mark_dirty_rectangle(picture, rect.left, rect.top, rect.Width(), rect.Height());
}

}  // namespace

// Windowed, or with no native record or an empty client, the result is a default Placement. In
// full screen the smaller ratio is taken so one axis fills and the other gets bars. For example, a
// 640x480 client on 1920x1080 gives min(3, 2.25) = 2.25, a width of 1440 and offsets 240 and 0.
Placement PlacementFor(const Window* window, int areaWidth, int areaHeight) {
  const NativeWindow* native = static_cast<const NativeWindow*>(window->native);
  if (!native || !native->fullscreen || window->clientWidth <= 0 || window->clientHeight <= 0) return Placement{};
  double scale = std::min(static_cast<double>(areaWidth) / window->clientWidth,
                          static_cast<double>(areaHeight) / window->clientHeight);
  // A zero-sized allocation would give scale 0, and AreaToClient divides by it.
  if (scale <= 0) scale = 1.0;
  return Placement{scale, (areaWidth - window->clientWidth * scale) / 2, (areaHeight - window->clientHeight * scale) / 2};
}

// Uses the drawing area's current allocation, which is what the draw handler is given.
static Placement AreaPlacement(const Window* window) {
  const NativeWindow* native = static_cast<const NativeWindow*>(window->native);
  if (!native || !native->area) return Placement{};
  return PlacementFor(window, gtk_widget_get_allocated_width(native->area),
                      gtk_widget_get_allocated_height(native->area));
}

// Subtracts the offset, divides by the scale and floors, so points left of the picture map to -1
// rather than 0. For example, at scale 2.25 with offsetX 240, ax 250 gives 10/2.25 = 4.44, which
// floors to 4.
void AreaToClient(const Window* window, double ax, double ay, int* x, int* y) {
  Placement p = AreaPlacement(window);
  *x = static_cast<int>(std::floor((ax - p.offsetX) / p.scale));
  *y = static_cast<int>(std::floor((ay - p.offsetY) / p.scale));
  const NativeWindow* native = static_cast<const NativeWindow*>(window->native);
  // Windowed, positions outside the client are returned unclamped and may be negative or past the
  // edge.
  if (native && native->fullscreen) {
    // The picture is the whole screen there: the pointer never leaves it.
    *x = std::clamp(*x, 0, window->clientWidth - 1);
    *y = std::clamp(*y, 0, window->clientHeight - 1);
  }
}

// For example, x 4 at scale 2.25 with offsetX 240 gives 250.125, and AreaToClient turns that back
// into floor(4.5) = 4.
void ClientToArea(const Window* window, int x, int y, double* ax, double* ay) {
  Placement p = AreaPlacement(window);
  // The centre of the client pixel, so the way back lands on the same pixel.
  *ax = p.offsetX + (x + 0.5) * p.scale;
  *ay = p.offsetY + (y + 0.5) * p.scale;
}

// Needs a native record. It recreates the picture at the current client size because ConvertRect
// writes rows as if the picture and the image were the same size, then converts all of it and
// queues a full redraw.
void RebuildPicture(Window* window) {
  NativeWindow* native = NativeOf(window);
  if (native->picture) cairo_surface_destroy(native->picture);
  native->picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, window->clientWidth, window->clientHeight);
  ConvertRect(window, native->picture, Rect{0, 0, window->clientWidth, window->clientHeight});
  if (native->area) gtk_widget_queue_draw(native->area);
}

gboolean DrawClientArea(GtkWidget* area, cairo_t* cr, gpointer data) {
  auto* window = static_cast<Window*>(data);
  NativeWindow* native = NativeOf(window);
  // TRUE ends the draw emission even when there is nothing to show yet.
  if (!native || !native->picture) return TRUE;
  Placement p = PlacementFor(window, gtk_widget_get_allocated_width(area), gtk_widget_get_allocated_height(area));
  if (native->fullscreen) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
  }
  // The save and restore keep the translate, scale and source from leaking into later drawing on
  // cr.
  cairo_save(cr);
  cairo_translate(cr, p.offsetX, p.offsetY);
  cairo_scale(cr, p.scale, p.scale);
  cairo_set_source_surface(cr, native->picture, 0, 0);
  // At exactly 1.0, paint copies the pixels unfiltered. Scaled, the fill is limited to the
  // picture's own rectangle in picture units, so the padded edge does not spread over the bars.
  if (p.scale != 1.0) {
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // Clamp the picture's own edge instead of fading it into the bars.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, window->clientWidth, window->clientHeight);
    cairo_fill(cr);
  } else {
    cairo_paint(cr);
  }
  cairo_restore(cr);
  return TRUE;
}

}  // namespace gtk

namespace backend {

// Windowed, the area is exactly the client size, so the same rectangle is queued for redraw.
void PresentNativeRect(Window* window, const Rect& rect) {
  gtk::NativeWindow* native = gtk::NativeOf(window);
  if (!native || !native->picture) return;
  Rect area = rect.Intersect(Rect{0, 0, window->clientWidth, window->clientHeight});
  if (area.IsEmpty()) return;
  gtk::ConvertRect(window, native->picture, area);
  if (!native->fullscreen) {
    gtk_widget_queue_draw_area(native->area, area.left, area.top, area.Width(), area.Height());
    return;
  }
  // Scaled: the filtered edge reaches one screen pixel beyond the rectangle.
  gtk::Placement p = gtk::AreaPlacement(window);
  // For example, left 10 at scale 2.25 with offset 240 gives floor(262.5) - 1 = 261, and right 20
  // gives ceil(285) + 1 = 286.
  int x0 = static_cast<int>(std::floor(p.offsetX + area.left * p.scale)) - 1;
  int y0 = static_cast<int>(std::floor(p.offsetY + area.top * p.scale)) - 1;
  int x1 = static_cast<int>(std::ceil(p.offsetX + area.right * p.scale)) + 1;
  int y1 = static_cast<int>(std::ceil(p.offsetY + area.bottom * p.scale)) + 1;
  gtk_widget_queue_draw_area(native->area, x0, y0, x1 - x0, y1 - y0);
}

}  // namespace backend
}  // namespace platform
