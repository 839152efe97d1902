// A GTK menu bar that wraps its items onto further rows when they do not fit
// its width, as a desktop menu bar does: the window grows by the extra rows
// and keeps the client width. Keyboard order stays the items' own order.
#include "platform/gtk/gtk_wrapping_menu_bar.h"

#include <algorithm>
#include <vector>

namespace {

struct OmbrelMenuBar {
  GtkMenuBar parent;
  int wrapWidth;  // the width the rows are counted for; 0: one row
};

struct OmbrelMenuBarClass {
  GtkMenuBarClass parentClass;
};

G_DEFINE_TYPE(OmbrelMenuBar, ombrel_menu_bar, GTK_TYPE_MENU_BAR)

#define OMBREL_MENU_BAR(object) G_TYPE_CHECK_INSTANCE_CAST((object), ombrel_menu_bar_get_type(), OmbrelMenuBar)

std::vector<GtkWidget*> VisibleItems(GtkWidget* bar) {
  std::vector<GtkWidget*> items;
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* c = children; c; c = c->next)
    if (gtk_widget_get_visible(GTK_WIDGET(c->data))) items.push_back(GTK_WIDGET(c->data));
  g_list_free(children);
  return items;
}

// The one-row sizes of the plain bar and its items, from which the bar's own
// padding is told apart from the items' widths.
struct RowMetrics {
  std::vector<int> widths;  // each item's natural width
  int rowHeight = 0;        // the tallest item
  int extraWidth = 0;       // the bar's padding and border across
  int extraHeight = 0;      // and down
};

RowMetrics Measure(GtkWidget* bar) {
  RowMetrics m;
  int sum = 0;
  for (GtkWidget* item : VisibleItems(bar)) {
    int width = 0, height = 0;
    gtk_widget_get_preferred_width(item, nullptr, &width);
    gtk_widget_get_preferred_height(item, nullptr, &height);
    m.widths.push_back(width);
    m.rowHeight = std::max(m.rowHeight, height);
    sum += width;
  }
  int barWidth = 0, barHeight = 0;
  GTK_WIDGET_CLASS(ombrel_menu_bar_parent_class)->get_preferred_width(bar, nullptr, &barWidth);
  GTK_WIDGET_CLASS(ombrel_menu_bar_parent_class)->get_preferred_height(bar, nullptr, &barHeight);
  m.extraWidth = std::max(0, barWidth - sum);
  m.extraHeight = std::max(0, barHeight - m.rowHeight);
  return m;
}

// Fills rows left to right; an item that does not fit begins the next row
// (an item wider than the bar has a row of its own). Calls place(i, x, row).
template <typename Place>
int LayOut(const std::vector<int>& widths, int available, Place place) {
  int x = 0, row = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    if (x > 0 && x + widths[i] > available) {
      ++row;
      x = 0;
    }
    place(i, x, row);
    x += widths[i];
  }
  return widths.empty() ? 1 : row + 1;
}

int RowsFor(const RowMetrics& m, int width) {
  return LayOut(m.widths, width - m.extraWidth, [](size_t, int, int) {});
}

void GetPreferredWidth(GtkWidget* bar, int* minimum, int* natural) {
  const RowMetrics m = Measure(bar);
  int widest = 0;
  for (int width : m.widths) widest = std::max(widest, width);
  int oneRow = 0;
  GTK_WIDGET_CLASS(ombrel_menu_bar_parent_class)->get_preferred_width(bar, nullptr, &oneRow);
  const int wrapWidth = OMBREL_MENU_BAR(bar)->wrapWidth;
  *minimum = widest + m.extraWidth;
  *natural = wrapWidth > 0 ? std::max(*minimum, wrapWidth) : oneRow;
}

void GetPreferredHeight(GtkWidget* bar, int* minimum, int* natural) {
  const RowMetrics m = Measure(bar);
  int width = OMBREL_MENU_BAR(bar)->wrapWidth;
  if (width <= 0) GTK_WIDGET_CLASS(ombrel_menu_bar_parent_class)->get_preferred_width(bar, nullptr, &width);
  *minimum = *natural = RowsFor(m, width) * m.rowHeight + m.extraHeight;
}

// The plain bar places the items in one row, given at least the row's width
// (it asks no less); the bar then takes its own allocation back and the
// items move to their rows.
void SizeAllocate(GtkWidget* bar, GtkAllocation* allocation) {
  int oneRow = 0;
  GTK_WIDGET_CLASS(ombrel_menu_bar_parent_class)->get_preferred_width(bar, &oneRow, nullptr);
  GtkAllocation wide = *allocation;
  wide.width = std::max(allocation->width, oneRow);
  GTK_WIDGET_CLASS(ombrel_menu_bar_parent_class)->size_allocate(bar, &wide);
  if (wide.width != allocation->width) {
    gtk_widget_set_allocation(bar, allocation);
    if (gtk_widget_get_realized(bar))
      gdk_window_move_resize(gtk_widget_get_window(bar), allocation->x, allocation->y, allocation->width,
                             allocation->height);
    gtk_widget_set_clip(bar, allocation);
  }
  std::vector<GtkWidget*> items = VisibleItems(bar);
  if (items.empty()) return;
  const RowMetrics m = Measure(bar);
  GtkAllocation first;
  gtk_widget_get_allocation(items[0], &first);
  LayOut(m.widths, allocation->width - m.extraWidth, [&](size_t i, int x, int row) {
    GtkAllocation place{first.x + x, first.y + row * m.rowHeight, m.widths[i], m.rowHeight};
    gtk_widget_size_allocate(items[i], &place);
  });
}

void ombrel_menu_bar_class_init(OmbrelMenuBarClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = GetPreferredWidth;
  widget->get_preferred_height = GetPreferredHeight;
  widget->size_allocate = SizeAllocate;
}

void ombrel_menu_bar_init(OmbrelMenuBar* bar) { bar->wrapWidth = 0; }

}  // namespace

namespace platform::gtk {

GtkWidget* NewWrappingMenuBar() { return GTK_WIDGET(g_object_new(ombrel_menu_bar_get_type(), nullptr)); }

void SetMenuBarWrapWidth(GtkWidget* bar, int width) {
  if (!bar || !G_TYPE_CHECK_INSTANCE_TYPE(bar, ombrel_menu_bar_get_type())) return;
  OmbrelMenuBar* wrapping = OMBREL_MENU_BAR(bar);
  if (wrapping->wrapWidth == width) return;
  wrapping->wrapWidth = width;
  gtk_widget_queue_resize(bar);
}

}  // namespace platform::gtk
