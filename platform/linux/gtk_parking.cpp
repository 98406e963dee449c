// Taking windows off the screen without unmapping them, and waiting until the screen shows what
// lay below. Compositing window managers fade or zoom a window out when it is unmapped and in
// when it is mapped; a grab taken meanwhile still holds it, and a window mapped to show a
// picture shows its animation and its unpainted page first. A window moved beyond the monitors
// simply stops being drawn, at the compositor's next frame.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/linux/gtk_shell_impl.h"
#include "platform/linux/x11_repaint_watch.h"

namespace vantorel::platform {

namespace {

// Beyond the monitors by more than any shadow a compositor draws around a window.
constexpr int kParkingGap = 200;
// How long the window manager may take to answer a move before its answer is judged.
constexpr gint64 kMoveAnswerUs = 120'000;
// Longer than any compositor's fade.
constexpr gint64 kLongGoneUs = 1'500'000;

GdkRectangle monitors_union(GdkDisplay* display) {
  GdkRectangle all{0, 0, 0, 0};
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle g;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
    if (i == 0)
      all = g;
    else
      gdk_rectangle_union(&all, &g, &all);
  }
  return all;
}

bool on_a_monitor(GdkDisplay* display, const GdkRectangle& r) {
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle g;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
    if (gdk_rectangle_intersect(&g, &r, nullptr)) return true;
  }
  return false;
}

// The root's child that holds the window: the window manager's frame, or the window itself.
::Window top_of(Display* dpy, ::Window w) {
  for (int depth = 0; w != 0 && depth < 8; ++depth) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    w = parent;
  }
  return w;
}

// picom draws a shadow under every window, a transparent one included, and the window manager
// leaves a parked one a sliver of a monitor: the shadow would show there. The property is read
// from the window and from its frame; one the window already had is left alone. True when it
// was set here.
bool set_no_shadow(GtkWidget* widget, bool on) {
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (gdk == nullptr || !GDK_IS_X11_WINDOW(gdk)) return false;
  GdkDisplay* display = gdk_window_get_display(gdk);
  Display* dpy = GDK_WINDOW_XDISPLAY(gdk);
  const Atom shadow = gdk_x11_get_xatom_by_name_for_display(display, "_COMPTON_SHADOW");
  const ::Window client = GDK_WINDOW_XID(gdk);
  gdk_x11_display_error_trap_push(display);
  bool set = false;
  if (on) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool had = XGetWindowProperty(dpy, client, shadow, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                        &after, &data) == Success &&
                     type != None;
    if (data) XFree(data);
    if (!had) {
      const long none = 0;
      for (const ::Window w : {client, top_of(dpy, client)})
        XChangeProperty(dpy, w, shadow, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&none),
                        1);
      set = true;
    }
  } else {
    for (const ::Window w : {client, top_of(dpy, client)}) XDeleteProperty(dpy, w, shadow);
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return set;
}

bool screen_composited(GtkWidget* widget) { return gdk_screen_is_composited(gtk_widget_get_screen(widget)); }

}  // namespace

void GtkShell::Impl::note_on_screen(Window& w) {
  GdkWindow* gdk = gtk_widget_get_window(w.window);
  if (gdk == nullptr || !gtk_widget_get_mapped(w.window) || w.parked) return;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  const int scale = std::max(1, gdk_window_get_scale_factor(gdk));
  w.last_on_screen = ScreenRect{frame.x * scale, frame.y * scale, static_cast<std::uint32_t>(frame.width * scale),
                                static_cast<std::uint32_t>(frame.height * scale)};
}

void GtkShell::Impl::park(Window& w) {
  note_on_screen(w);
  const GdkRectangle all = monitors_union(gtk_widget_get_display(w.window));
  const int x = all.x + all.width + kParkingGap, y = all.y;
  gtk_window_move(GTK_WINDOW(w.window), x, y);
  // GTK moves a shown window at its next layout, which a busy main loop puts off: the move is
  // asked of X now as well.
  if (GdkWindow* gdk = gtk_widget_get_window(w.window); gdk != nullptr && gtk_widget_get_mapped(w.window)) {
    gdk_window_move(gdk, x, y);
    gdk_display_flush(gtk_widget_get_display(w.window));
  }
  if (!w.parked) w.parked_at_us = g_get_monotonic_time();
  w.parked = true;
  // Window managers keep windows at least partly on a monitor (openbox leaves a sliver, mutter
  // the whole window). Where a compositor draws the screen, the window is made transparent at
  // once as well; without one, it is unmapped if the window manager turns out to keep it in view.
  const bool composited = screen_composited(w.window);
  if (composited || (wm_keeps_on_screen.value_or(false) && !gtk_widget_get_mapped(w.window)))
    park_harder(w, composited);
}

void GtkShell::Impl::park_harder(Window& w, bool composited) {
  if (composited) {
    // A compositor draws nothing of a window of opacity 0 (nor its shadow); one that fades the
    // change is waited for like any other repaint.
    if (!w.parked_transparent) {
      gtk_widget_set_opacity(w.window, 0.0);
      w.parked_no_shadow = set_no_shadow(w.window, true);
    }
    w.parked_transparent = true;
  } else {
    // Without a compositor opacity does nothing, and nothing animates an unmap either.
    gtk_widget_hide(w.window);
    w.parked_unmapped = true;
  }
  // A grab made on another connection must find the window gone: the server has done it once it
  // has answered this one.
  gdk_display_sync(gtk_widget_get_display(w.window));
}

void GtkShell::Impl::unpark(Window& w, int x, int y) {
  if (!w.parked) return;
  gtk_window_move(GTK_WINDOW(w.window), x, y);
  if (GdkWindow* gdk = gtk_widget_get_window(w.window); gdk != nullptr && gtk_widget_get_mapped(w.window))
    gdk_window_move(gdk, x, y);
  if (w.parked_transparent) {
    gtk_widget_set_opacity(w.window, 1.0);
    if (w.parked_no_shadow) set_no_shadow(w.window, false);
    w.parked_no_shadow = false;
  }
  if (w.parked_unmapped) gtk_widget_show(w.window);
  w.parked = w.parked_transparent = w.parked_unmapped = false;
  gdk_display_flush(gtk_widget_get_display(w.window));
}

void GtkShell::park_impl(const std::string& label) { impl_->park(impl_->get(label)); }

void GtkShell::unpark_impl(const std::string& label, LogicalPosition position) {
  impl_->unpark(impl_->get(label), static_cast<int>(position.x), static_cast<int>(position.y));
}

bool GtkShell::Impl::left_screen(Window& entry) {
  GtkWidget* widget = entry.window;
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (gdk == nullptr || !GDK_IS_X11_WINDOW(gdk)) return !gtk_widget_get_mapped(widget);
  if (entry.parked_transparent || entry.parked_unmapped) return true;
  // Asked of the server, not of GTK: the window manager unmaps or moves its frame only once it
  // has seen the request.
  GdkDisplay* display = gdk_window_get_display(gdk);
  Display* dpy = GDK_WINDOW_XDISPLAY(gdk);
  gdk_x11_display_error_trap_push(display);
  const ::Window top = top_of(dpy, GDK_WINDOW_XID(gdk));
  XWindowAttributes a{};
  const bool read = XGetWindowAttributes(dpy, top, &a) != 0;
  ::Window child = 0;
  int x = 0, y = 0;
  if (read) XTranslateCoordinates(dpy, top, a.root, 0, 0, &x, &y, &child);
  gdk_x11_display_error_trap_pop_ignored(display);
  // Shown while parked but not mapped yet: where it appears is not known yet.
  if (!read || a.map_state == IsUnmapped) return !(entry.parked && gtk_widget_get_visible(widget));
  if (!entry.parked) return false;
  const int scale = std::max(1, gdk_window_get_scale_factor(gdk));
  const GdkRectangle frame{x / scale, y / scale, a.width / scale, a.height / scale};
  if (!on_a_monitor(display, frame)) {
    wm_keeps_on_screen = false;
    return true;
  }
  if (g_get_monotonic_time() - entry.parked_at_us < kMoveAnswerUs) return false;
  wm_keeps_on_screen = true;
  park_harder(entry, screen_composited(widget));
  return true;
}

bool GtkShell::wait_until_hidden_impl(const std::string& label, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  // Follows the compositor's repaints from before the window is seen gone, so none is missed.
  x11::RepaintWatch repaints;
  const auto watched_from = Clock::now();
  std::optional<ScreenRect> area;
  bool long_gone = false;
  // Parked just now while shown: the compositor has yet to paint it away, and a quiet moment of a
  // compositor starved of the processor says nothing (a grab caught the editor half faded).
  bool leaving_now = false;
  for (;;) {
    bool gone = false;
    run_on_ui([&] {
      auto it = impl_->windows.find(label);
      if (it == impl_->windows.end()) {
        gone = long_gone = true;
        return;
      }
      auto& entry = it->second;
      area = entry.last_on_screen;
      gone = impl_->left_screen(entry);
      leaving_now = entry.parked && gtk_widget_get_mapped(entry.window) &&
                    g_get_monotonic_time() - entry.parked_at_us < kLongGoneUs;
      // Unmapped long ago: nothing of it is left to fade.
      long_gone =
          gone && !gtk_widget_get_mapped(entry.window) && g_get_monotonic_time() - entry.hidden_at_us > kLongGoneUs;
    });
    repaints.poll();
    if (gone) break;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (long_gone) return true;
  // A window never on the screen: a fade of its mapping may still run beyond the monitors.
  return repaints.settle(area.value_or(ScreenRect{-32768, -32768, 65535, 65535}),
                         leaving_now ? watched_from : Clock::now(), deadline, leaving_now);
}

}  // namespace vantorel::platform
