// The small windows that float over other applications: no compositor shadow under them, solid
// windows that need no page, a cut to what they draw where nothing composites, and a stacking
// order kept by the X server's restack events rather than by polling.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>

#include "platform/linux/gtk_shell_impl.h"

namespace vantorel::platform {

namespace {

// How often a pulsing window steps its opacity, and the pulse's period and range: the eye reads a
// few steps a second as a pulse, and each step is a property change, not a repaint of ours.
constexpr guint kPulseStepMs = 300;
constexpr double kPulsePeriodMs = 1800;
constexpr double kPulseHigh = 0.95;
constexpr double kPulseLow = 0.45;
// How soon a pointer hold that another client had is asked for again.
constexpr guint kGrabRetryMs = 250;

bool composited(GtkWidget* w) { return gdk_screen_is_composited(gtk_widget_get_screen(w)); }

// picom (and compton before it) reads this per window, 0 meaning no shadow, from the window it
// composites: the window manager's frame where there is one, so it goes on the frame as well.
// Other compositors go by the window type set before mapping.
void mark_unshadowed(GtkWidget* win) {
  GdkWindow* gdk = gtk_widget_get_window(win);
  if (gdk == nullptr || !GDK_IS_X11_WINDOW(gdk)) return;
  Display* dpy = GDK_WINDOW_XDISPLAY(gdk);
  const Atom atom = XInternAtom(dpy, "_COMPTON_SHADOW", False);
  const long none = 0;
  gdk_x11_display_error_trap_push(gdk_window_get_display(gdk));
  ::Window w = GDK_WINDOW_XID(gdk);
  for (int depth = 0; w != 0 && depth < 8; ++depth) {
    XChangeProperty(dpy, w, atom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&none), 1);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    w = parent;
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(gdk));
}

void on_floating_realize(GtkWidget* win, gpointer) { mark_unshadowed(win); }

// A window of ours that stays above others leads a window group of its own. Window managers that
// keep a tool window with the rest of its group (mutter) would otherwise lift the whole group,
// the editor included, to the "above" layer, and a card shown while the editor has the focus
// would go below the editor there.
void on_above_realize(GtkWidget* win, gpointer) {
  if (GdkWindow* gdk = gtk_widget_get_window(win)) gdk_window_set_group(gdk, gdk);
}

gboolean on_floating_map(GtkWidget* win, GdkEvent*, gpointer) {
  mark_unshadowed(win);
  return FALSE;
}

gboolean draw_solid(GtkWidget* w, cairo_t* cr, gpointer data) {
  const auto rgb = static_cast<std::uint32_t>(GPOINTER_TO_UINT(data));
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
  cairo_paint(cr);
  (void)w;
  return TRUE;
}

// The root's child that holds the window: the window manager's frame, or the window itself.
::Window frame_of(Display* dpy, ::Window w) {
  for (int depth = 0; w != 0 && depth < 8; ++depth) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    w = parent;
  }
  return w;
}

GdkFilterReturn on_root_event(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkShell::Impl*>(data);
  const auto* e = static_cast<const XEvent*>(xevent);
  switch (e->type) {
    case ConfigureNotify:
    case MapNotify:
    case CirculateNotify:
    case ReparentNotify:
      break;
    default:
      return GDK_FILTER_CONTINUE;
  }
  // A burst of restacks is checked once, when the burst is over.
  if (!self->restack_check_queued) {
    self->restack_check_queued = true;
    g_idle_add(
        [](gpointer p) -> gboolean {
          auto* impl = static_cast<GtkShell::Impl*>(p);
          impl->restack_check_queued = false;
          impl->check_stacking();
          return G_SOURCE_REMOVE;
        },
        self);
  }
  return GDK_FILTER_CONTINUE;
}

double pulse_opacity(double ms) {
  const double phase = std::fmod(std::max(0.0, ms), kPulsePeriodMs) / kPulsePeriodMs;
  const double wave = (1 + std::cos(2 * M_PI * phase)) / 2;
  return kPulseLow + (kPulseHigh - kPulseLow) * wave;
}

struct GrabRetry {
  GtkShell::Impl* impl;
  std::string label;
};

}  // namespace

void GtkShell::Impl::apply_floating_hints(GtkWidget* win, const WindowOptions& o) {
  if (o.shadow || o.decorations) return;
  g_signal_connect(win, "realize", G_CALLBACK(on_floating_realize), nullptr);
  g_signal_connect(win, "map-event", G_CALLBACK(on_floating_map), nullptr);
  // The main window stays an application window: mutter neither maximises a tool window when
  // asked (the editor and the whiteboard would keep the size they had) nor lets it leave the
  // layer of the tool windows above it.
  if (!o.always_on_top) return;
  // A tool window to the window manager: no task bar entry of its own, no close animation of an
  // application window, and compositors that go by type draw no shadow for it.
  gtk_window_set_type_hint(GTK_WINDOW(win), GDK_WINDOW_TYPE_HINT_UTILITY);
  g_signal_connect(win, "realize", G_CALLBACK(on_above_realize), nullptr);
}

void GtkShell::Impl::make_solid(const std::string& label, Window& w, bool pulse) {
  gtk_widget_set_app_paintable(w.window, TRUE);
  g_signal_connect(w.window, "draw", G_CALLBACK(draw_solid), GUINT_TO_POINTER(*w.solid_colour));
  if (!pulse) return;
  struct Pulse {
    Impl* impl;
    std::string label;
    gint64 start_us;
  };
  auto* p = new Pulse{this, label, g_get_monotonic_time()};
  w.pulse_timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kPulseStepMs,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pulse*>(data);
        auto it = p->impl->windows.find(p->label);
        if (it == p->impl->windows.end()) return G_SOURCE_REMOVE;
        GtkWidget* win = it->second.window;
        // Without a compositor the opacity shows nowhere: nothing to change.
        if (gtk_widget_get_mapped(win) && composited(win))
          gtk_widget_set_opacity(win, pulse_opacity((g_get_monotonic_time() - p->start_us) / 1000.0));
        return G_SOURCE_CONTINUE;
      },
      p, [](gpointer data) { delete static_cast<Pulse*>(data); });
  g_signal_connect(w.window, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer id) { g_source_remove(GPOINTER_TO_UINT(id)); }),
                   GUINT_TO_POINTER(w.pulse_timer));
}

void GtkShell::Impl::apply_bounding_shape(const std::string& label, Window& w) {
  int width = w.width, height = w.height;
  if (GdkWindow* gdk = gtk_widget_get_window(w.window)) {
    width = gdk_window_get_width(gdk);
    height = gdk_window_get_height(gdk);
  }
  if (w.frame_thickness > 0) {
    apply_frame_shape(w, width, height);
  } else if (w.content_shape && !composited(w.window)) {
    cairo_region_t* region = cairo_region_create();
    for (const LogicalRect& r : *w.content_shape) {
      const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
      const int x1 = static_cast<int>(std::ceil(r.x + r.width)), y1 = static_cast<int>(std::ceil(r.y + r.height));
      if (x1 <= x0 || y1 <= y0) continue;
      const cairo_rectangle_int_t c{x0, y0, x1 - x0, y1 - y0};
      cairo_region_union_rectangle(region, &c);
    }
    gtk_widget_shape_combine_region(w.window, region);
    // GDK passes an empty shape to X only before the window is realized: later it keeps the last
    // non-empty one, and the overlay went on showing a panel that had closed. Set on X itself.
    if (cairo_region_is_empty(region)) {
      GdkWindow* gdk = gtk_widget_get_window(w.window);
      if (gdk != nullptr && GDK_IS_X11_WINDOW(gdk)) {
        gdk_x11_display_error_trap_push(gdk_window_get_display(gdk));
        XShapeCombineRectangles(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk), ShapeBounding, 0, 0, nullptr, 0,
                                ShapeSet, YXBanded);
        gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(gdk));
      }
    }
    cairo_region_destroy(region);
  } else {
    gtk_widget_shape_combine_region(w.window, nullptr);
  }
  update_grab(label, w);
}

void GtkShell::Impl::update_grab(const std::string& label, Window& w) {
  const bool wanted =
      w.content_shape && w.hold_pointer && !composited(w.window) && !w.click_through && gtk_widget_get_mapped(w.window);
  // The page's own X window takes the held pointer's events: GTK hands a toplevel's events to
  // the toplevel widget, never down to the web view inside it.
  GdkWindow* gdk = w.view != nullptr && gtk_widget_get_realized(GTK_WIDGET(w.view))
                       ? gtk_widget_get_window(GTK_WIDGET(w.view))
                       : gtk_widget_get_window(w.window);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w.window));
  if (!wanted) {
    if (w.grab_held) gdk_seat_ungrab(seat);
    w.grab_held = false;
    return;
  }
  if (w.grab_held || w.grab_retry != 0 || gdk == nullptr) return;
  // Owner events: our own windows (the tool bar) still get their presses; a press anywhere else
  // comes to this window, in its coordinates, as if the window covered it.
  w.grab_held = gdk_seat_grab(seat, gdk, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr) ==
                GDK_GRAB_SUCCESS;
  // Someone else holds the pointer (a window manager moving a window): ask again a little later.
  if (!w.grab_held) schedule_grab_retry(label, w);
}

void GtkShell::Impl::schedule_grab_retry(const std::string& label, Window& w) {
  if (w.grab_retry != 0) return;
  w.grab_retry = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kGrabRetryMs,
      [](gpointer data) -> gboolean {
        auto* r = static_cast<GrabRetry*>(data);
        auto it = r->impl->windows.find(r->label);
        if (it == r->impl->windows.end()) return G_SOURCE_REMOVE;
        it->second.grab_retry = 0;
        r->impl->update_grab(r->label, it->second);
        return G_SOURCE_REMOVE;
      },
      new GrabRetry{this, label}, [](gpointer data) { delete static_cast<GrabRetry*>(data); });
}

void GtkShell::Impl::release_grabs_for_drag() {
  // The window manager moves a window only with the pointer to itself; the hold comes back once
  // the move is over.
  for (auto& [label, w] : windows) {
    if (!w.grab_held) continue;
    gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(w.window)));
    w.grab_held = false;
    schedule_grab_retry(label, w);
  }
}

bool GtkShell::set_content_shape_impl(const std::string& label, const std::optional<std::vector<LogicalRect>>& rects,
                                      bool hold_pointer) {
  auto& entry = impl_->get(label);
  entry.content_shape = rects;
  entry.hold_pointer = hold_pointer;
  impl_->apply_bounding_shape(label, entry);
  return rects.has_value() && !composited(entry.window);
}

void GtkShell::keep_above_impl(const std::string& label, const std::string& below) {
  auto& entry = impl_->get(label);
  entry.keep_above_of = below;
  impl_->watch_restacks();
  impl_->check_stacking();
}

void GtkShell::Impl::watch_restacks() {
  if (restack_watch) return;
  GdkWindow* root = gdk_get_default_root_window();
  if (root == nullptr || !GDK_IS_X11_WINDOW(root)) return;
  restack_watch = true;
  Display* dpy = GDK_WINDOW_XDISPLAY(root);
  XWindowAttributes a{};
  XGetWindowAttributes(dpy, GDK_WINDOW_XID(root), &a);
  XSelectInput(dpy, GDK_WINDOW_XID(root), a.your_event_mask | SubstructureNotifyMask);
  gdk_window_add_filter(root, on_root_event, this);
}

void GtkShell::Impl::check_stacking() {
  GdkWindow* root = gdk_get_default_root_window();
  if (root == nullptr || !GDK_IS_X11_WINDOW(root)) return;
  Display* dpy = GDK_WINDOW_XDISPLAY(root);
  bool any = false;
  for (auto& [label, w] : windows) {
    if (w.keep_above_of.empty()) continue;
    auto other = windows.find(w.keep_above_of);
    if (other == windows.end()) {
      w.keep_above_of.clear();
      continue;
    }
    any = true;
    GdkWindow* top = gtk_widget_get_window(w.window);
    GdkWindow* low = gtk_widget_get_window(other->second.window);
    if (top == nullptr || low == nullptr || !gtk_widget_get_mapped(w.window) ||
        !gtk_widget_get_mapped(other->second.window))
      continue;
    gdk_x11_display_error_trap_push(gdk_window_get_display(top));
    const ::Window top_frame = frame_of(dpy, GDK_WINDOW_XID(top));
    const ::Window low_frame = frame_of(dpy, GDK_WINDOW_XID(low));
    ::Window r = 0, p = 0, *children = nullptr;
    unsigned n = 0;
    int top_at = -1, low_at = -1;
    if (XQueryTree(dpy, GDK_WINDOW_XID(root), &r, &p, &children, &n)) {
      for (unsigned i = 0; i < n; ++i) {
        if (children[i] == top_frame) top_at = static_cast<int>(i);
        if (children[i] == low_frame) low_at = static_cast<int>(i);
      }
      if (children) XFree(children);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(top));
    // The list runs bottom to top.
    if (top_at >= 0 && low_at >= 0 && top_at < low_at) gdk_window_raise(top);
  }
  if (!any && restack_watch) {
    // Nothing left to keep in order: the root's events are no longer wanted.
    Display* d = GDK_WINDOW_XDISPLAY(root);
    XWindowAttributes a{};
    XGetWindowAttributes(d, GDK_WINDOW_XID(root), &a);
    XSelectInput(d, GDK_WINDOW_XID(root), a.your_event_mask & ~SubstructureNotifyMask);
    gdk_window_remove_filter(root, on_root_event, this);
    restack_watch = false;
  }
}

}  // namespace vantorel::platform
