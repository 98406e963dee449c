// Placing windows by physical pixels above everything else, and the X shapes that make a window
// let pointer input through or show only a band along its edges.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>

#include "platform/linux/gtk_shell_impl.h"

namespace vantorel::platform {

namespace {

// Physical pixels to the window's logical ones, rounding towards negative infinity.
int to_logical(std::int64_t physical, int scale) {
  const std::int64_t q = physical / scale;
  return static_cast<int>((physical % scale != 0 && physical < 0) ? q - 1 : q);
}

// The window manager frames a mapped window in windows of its own, which keep a full input shape
// and would swallow the clicks meant for what lies below: the shape goes on every ancestor up to
// the root's child as well.
void set_x_input_shape(GtkWidget* toplevel, bool empty) {
  GdkWindow* gdk = gtk_widget_get_window(toplevel);
  if (gdk == nullptr || !GDK_IS_X11_WINDOW(gdk)) return;
  Display* dpy = GDK_WINDOW_XDISPLAY(gdk);
  ::Window w = GDK_WINDOW_XID(gdk);
  gdk_x11_display_error_trap_push(gdk_window_get_display(gdk));
  for (int depth = 0; w != 0 && depth < 8; ++depth) {
    if (empty)
      XShapeCombineRectangles(dpy, w, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    else
      XShapeCombineMask(dpy, w, ShapeInput, 0, 0, None, ShapeSet);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (parent == root) break;
    w = parent;
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(gdk));
}

}  // namespace

void GtkShell::Impl::apply_click_through(Window& w) {
  if (w.click_through) {
    cairo_region_t* empty = cairo_region_create();
    gtk_widget_input_shape_combine_region(w.window, empty);
    cairo_region_destroy(empty);
  } else {
    gtk_widget_input_shape_combine_region(w.window, nullptr);
  }
  if (gtk_widget_get_mapped(w.window)) set_x_input_shape(w.window, w.click_through);
}

void GtkShell::Impl::apply_frame_shape(Window& w, int width, int height) {
  const int t = w.frame_thickness;
  if (t <= 0 || width <= 2 * t || height <= 2 * t) {
    gtk_widget_shape_combine_region(w.window, nullptr);
    return;
  }
  const cairo_rectangle_int_t outer{0, 0, width, height};
  const cairo_rectangle_int_t inner{t, t, width - 2 * t, height - 2 * t};
  cairo_region_t* band = cairo_region_create_rectangle(&outer);
  cairo_region_subtract_rectangle(band, &inner);
  gtk_widget_shape_combine_region(w.window, band);
  cairo_region_destroy(band);
}

void GtkShell::set_ignore_cursor_events_impl(const std::string& label, bool on) {
  auto& entry = impl_->get(label);
  entry.click_through = on;
  Impl::apply_click_through(entry);
  // A window cut to what it draws holds the pointer exactly while it takes input.
  if (entry.content_shape) impl_->update_grab(label, entry);
}

void GtkShell::set_frame_shape_impl(const std::string& label, int thickness) {
  auto& entry = impl_->get(label);
  entry.frame_thickness = std::max(0, thickness);
  Impl::apply_frame_shape(entry, entry.width, entry.height);
}

void GtkShell::place_topmost_impl(const std::string& label, const PhysicalRect& rect) {
  auto& entry = impl_->get(label);
  // A hidden window has no X window yet; it gets one here, so that it appears in place.
  if (!gtk_widget_get_realized(entry.window)) gtk_widget_realize(entry.window);
  GdkWindow* gdk = gtk_widget_get_window(entry.window);
  if (gdk == nullptr) return;
  const int scale = std::max(1, gdk_window_get_scale_factor(gdk));
  // The window manager's frame around the client: the move below places the frame's corner.
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  int ox = 0, oy = 0;
  gdk_window_get_origin(gdk, &ox, &oy);
  const int left = std::max(0, ox - frame.x);
  const int top = std::max(0, oy - frame.y);
  gtk_window_move(GTK_WINDOW(entry.window), to_logical(rect.x, scale) - left, to_logical(rect.y, scale) - top);
  impl_->resize(entry, std::max(1, to_logical(rect.width, scale)), std::max(1, to_logical(rect.height, scale)));
  gtk_window_set_keep_above(GTK_WINDOW(entry.window), TRUE);
  // A raise restacks without giving the window the keyboard focus.
  gdk_window_raise(gdk);
}

}  // namespace vantorel::platform
