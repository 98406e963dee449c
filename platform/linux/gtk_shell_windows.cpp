// Windows by label: creation from options, the WindowHost operations and close requests.
#include "platform/linux/gtk_shell_impl.h"

#include <algorithm>

namespace vantorel::platform {

namespace {

// The top-left corner that centres a window of `width` × `height` on the primary monitor's work
// area.
GdkPoint centre_on_primary(int width, int height) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2};
}

// How long a centring keeps correcting the window's place: a window manager on a loaded
// machine may answer a resize seconds late, and place the window by its own rules meanwhile.
constexpr gint64 kCentreRetryUs = 10'000'000;

// How long a size asked for is held against configures at other sizes, and how many times it is
// asked again in that time (a window manager that keeps its own size is not fought for ever).
constexpr gint64 kSizeHoldUs = 5'000'000;
constexpr int kSizeHoldRetries = 6;

}  // namespace

gboolean GtkShell::Impl::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* pair = static_cast<std::pair<Impl*, std::string>*>(data);
  Impl* self = pair->first;
  auto it = self->close_handlers.find(pair->second);
  if (it == self->close_handlers.end()) return FALSE;
  std::function<bool()> handler = it->second;
  return handler() ? TRUE : FALSE;
}

void GtkShell::Impl::on_destroy(GtkWidget*, gpointer data) {
  auto* pair = static_cast<std::pair<Impl*, std::string>*>(data);
  pair->first->windows.erase(pair->second);
}

gboolean GtkShell::Impl::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* pair = static_cast<std::pair<Impl*, std::string>*>(data);
  auto it = pair->first->windows.find(pair->second);
  if (it == pair->first->windows.end()) return FALSE;
  Window& w = it->second;
  hold_size(w, event);
  w.seen_width = event->width;
  w.seen_height = event->height;
  // An older configure may still arrive after a request; the asked size ends the wait, and so
  // does time, in case the window manager gave another size (a maximize, a constraint).
  constexpr gint64 kResizeSettleUs = 500'000;
  if (w.resize_pending && g_get_monotonic_time() - w.resize_asked_us < kResizeSettleUs) {
    if (event->width == w.width && event->height == w.height) w.resize_pending = false;
  } else if (!w.centre_pending) {
    w.resize_pending = false;
    w.width = event->width;
    w.height = event->height;
  }
  if (w.frame_thickness > 0) apply_frame_shape(w, event->width, event->height);
  if (w.content_shape) pair->first->apply_bounding_shape(pair->second, w);
  // Centred once X has the asked size: a centre worked out before, or placed while X still had
  // the old size, can land the window anywhere (the launcher back from the whiteboard ended up
  // in the top-left corner).
  if (w.centre_pending) {
    if (g_get_monotonic_time() - w.centre_asked_us > kCentreRetryUs) {
      w.centre_pending = false;
      w.resize_pending = false;
    } else if (event->width == w.width && event->height == w.height) {
      w.resize_pending = false;
      if (pair->first->place_centred(w, event)) w.centre_pending = false;
    }
  }
  return FALSE;
}

bool GtkShell::Impl::place_centred(Window& w, const GdkEventConfigure* seen) {
  const GdkPoint at = centre_on_primary(w.width, w.height);
  // Where the window stands is asked of X (its frame's corner, the point a move places); a
  // hidden window's answer would only be GTK's plan for it.
  if (seen && seen->width == w.width && seen->height == w.height && gtk_widget_get_mapped(w.window)) {
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(w.window), &x, &y);
    if (x == at.x && y == at.y) return true;
  }
  gtk_window_move(GTK_WINDOW(w.window), at.x, at.y);
  return false;
}

gboolean GtkShell::Impl::on_map(GtkWidget*, GdkEvent*, gpointer data) {
  auto* pair = static_cast<std::pair<Impl*, std::string>*>(data);
  auto it = pair->first->windows.find(pair->second);
  if (it == pair->first->windows.end()) return FALSE;
  // The window manager's frame exists only now: it gets the empty input shape too.
  if (it->second.click_through) apply_click_through(it->second);
  if (it->second.content_shape) pair->first->update_grab(pair->second, it->second);
  if (!it->second.centre_pending) return FALSE;
  // Shown at last: put where it was meant to be, whatever GTK remembered for the show.
  if (!it->second.resize_pending) pair->first->place_centred(it->second, nullptr);
  return FALSE;
}

void GtkShell::Impl::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) return;
  auto* pair = static_cast<std::pair<Impl*, std::string>*>(data);
  auto it = pair->first->windows.find(pair->second);
  if (it == pair->first->windows.end() || it->second.page_committed) return;
  it->second.page_committed = true;
  const std::vector<std::string> scripts = std::move(it->second.early_scripts);
  it->second.early_scripts.clear();
  for (const auto& script : scripts)
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void GtkShell::Impl::apply_size_hints(Window& w) {
  GdkGeometry g{};
  int hints = 0;
  if (w.fixed) {
    g.min_width = g.max_width = w.width;
    g.min_height = g.max_height = w.height;
    hints = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
  } else if (w.min_size) {
    g.min_width = static_cast<int>(w.min_size->width);
    g.min_height = static_cast<int>(w.min_size->height);
    hints = GDK_HINT_MIN_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(w.window), nullptr, hints ? &g : nullptr, GdkWindowHints(hints));
  // GTK hands the hints to the window manager only with its next layout, and a maximise asked for
  // before that meets the old ones: a window manager does not maximise a window of fixed size.
  if (GdkWindow* gdk = gtk_widget_get_window(w.window)) gdk_window_set_geometry_hints(gdk, &g, GdkWindowHints(hints));
}

WebKitWebView* GtkShell::Impl::create(const std::string& label, const WindowOptions& o, bool automation) {
  if (windows.count(label)) throw std::runtime_error("a window with the label `" + label + "` already exists");
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), o.title.c_str());
  if (icon) gtk_window_set_icon(GTK_WINDOW(win), icon);
  gtk_window_set_decorated(GTK_WINDOW(win), o.decorations);
  gtk_window_set_keep_above(GTK_WINDOW(win), o.always_on_top);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(win), o.skip_taskbar);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(win), o.skip_taskbar);
  gtk_window_set_accept_focus(GTK_WINDOW(win), o.focus);
  gtk_window_set_focus_on_map(GTK_WINDOW(win), o.focus);
  apply_floating_hints(win, o);
  gtk_window_set_default_size(GTK_WINDOW(win), static_cast<int>(o.width), static_cast<int>(o.height));
  // Placed once, here: a window left on GTK's centring policy is centred again at every show,
  // with the size it had before, which undoes a later move.
  if (o.center) {
    const GdkPoint at = centre_on_primary(static_cast<int>(o.width), static_cast<int>(o.height));
    gtk_window_move(GTK_WINDOW(win), at.x, at.y);
  }
  if (o.x && o.y) gtk_window_move(GTK_WINDOW(win), static_cast<int>(*o.x), static_cast<int>(*o.y));
  if (o.solid_colour) return create_solid(label, win, o);
  WebKitWebView* related = nullptr;
  if (!o.shares_process_with.empty())
    if (auto other = windows.find(o.shares_process_with); other != windows.end()) related = other->second.view;
  WebKitWebView* view = make_view(label, automation, related);
  // The web process starts with the first load; start it before anything else of the window.
  if (!automation) {
    std::string url = o.url;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
      while (!url.empty() && url.front() == '/') url.erase(0, 1);
      url = std::string(kOrigin) + "/" + url;
    }
    webkit_web_view_load_uri(view, url.c_str());
  }
  if (o.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(win))) gtk_widget_set_visual(win, visual);
    gtk_widget_set_app_paintable(win, TRUE);
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
  connect_window_signals(label, win);
  Window& entry = windows[label] = Window{win, view, false};
  entry.keep_above = o.always_on_top;
  if (!automation) {
    entry.page_committed = false;
    auto* load_tag = new std::pair<Impl*, std::string>(this, label);
    g_signal_connect_data(
        view, "load-changed", G_CALLBACK(on_load_changed), load_tag,
        [](gpointer p, GClosure*) { delete static_cast<std::pair<Impl*, std::string>*>(p); }, GConnectFlags(0));
  }
  entry.fixed = !o.resizable;
  entry.width = static_cast<int>(o.width);
  entry.height = static_cast<int>(o.height);
  if (o.min_width || o.min_height) {
    entry.min_size = LogicalSize{o.min_width.value_or(0), o.min_height.value_or(0)};
    entry.made_min = *entry.min_size;
  }
  apply_size_hints(entry);
  gtk_widget_show(GTK_WIDGET(view));
  if (o.visible) gtk_widget_show(win);
  return view;
}

// What every window of ours answers: close, configure, map and destroy, by its label.
void GtkShell::Impl::connect_window_signals(const std::string& label, GtkWidget* win) {
  auto* tag = new std::pair<Impl*, std::string>(this, label);
  g_signal_connect(win, "delete-event", G_CALLBACK(on_delete), tag);
  g_signal_connect(win, "configure-event", G_CALLBACK(on_configure), tag);
  g_signal_connect(win, "map-event", G_CALLBACK(on_map), tag);
  g_signal_connect_data(
      win, "destroy", G_CALLBACK(on_destroy), tag,
      [](gpointer p, GClosure*) { delete static_cast<std::pair<Impl*, std::string>*>(p); }, GConnectFlags(0));
}

WebKitWebView* GtkShell::Impl::create_solid(const std::string& label, GtkWidget* win, const WindowOptions& o) {
  connect_window_signals(label, win);
  Window& entry = windows[label] = Window{win, nullptr, false};
  entry.solid_colour = o.solid_colour;
  entry.fixed = !o.resizable;
  entry.width = static_cast<int>(o.width);
  entry.height = static_cast<int>(o.height);
  apply_size_hints(entry);
  make_solid(label, entry, o.pulse);
  if (o.visible) gtk_widget_show(win);
  return nullptr;
}

GtkWidget* GtkShell::Impl::on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  const WindowOptions main = self->main_options();
  std::string label = self->windows.count("main") ? "automation-" + std::to_string(++self->automation_windows) : "main";
  WindowOptions o = main;
  o.visible = true;
  WebKitWebView* view = self->create(label, o, true);
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
                     gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(v)));
                   }),
                   nullptr);
  return GTK_WIDGET(view);
}

void GtkShell::Impl::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Vantorel");
  webkit_application_info_set_version(info, 2, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

WindowOptions GtkShell::Impl::main_options() const {
  WindowOptions o = config.main_window.value_or(WindowOptions{});
  if (!options.dev_url.empty()) o.url = options.dev_url + "/" + o.url;
  return o;
}

GtkWindow* GtkShell::native_window(const std::string& label) {
  auto it = impl_->windows.find(label);
  return it == impl_->windows.end() ? nullptr : GTK_WINDOW(it->second.window);
}

WebKitWebView* GtkShell::native_view(const std::string& label) {
  auto it = impl_->windows.find(label);
  return it == impl_->windows.end() ? nullptr : it->second.view;
}

// The window operations run here on the UI thread, for a label the public call has checked.
void GtkShell::run_in_window_context(const std::function<void()>& op) { run_on_ui(op); }

bool GtkShell::exists_impl(const std::string& label) { return impl_->windows.count(label) != 0; }

void GtkShell::create_window_impl(const std::string& label, const WindowOptions& options) {
  run_on_ui([&] { impl_->create(label, options); });
}

void GtkShell::show_impl(const std::string& label) {
  auto& entry = impl_->get(label);
  // Unmapped for want of another way to keep it off the screen: it comes back when unparked.
  if (entry.parked && entry.parked_unmapped) return;
  gtk_widget_show(entry.window);
  impl_->keep_band_above(label);
}
void GtkShell::hide_impl(const std::string& label) {
  auto& entry = impl_->get(label);
  Impl::note_on_screen(entry);
  entry.hidden_at_us = g_get_monotonic_time();
  gtk_widget_hide(entry.window);
  // X ends a hold on a window that leaves the screen.
  if (entry.content_shape) impl_->update_grab(label, entry);
}
void GtkShell::close_impl(const std::string& label) { gtk_window_close(impl_->gtk_window(label)); }
void GtkShell::set_focus_impl(const std::string& label) {
  gtk_window_present(impl_->gtk_window(label));
  impl_->keep_band_above(label);
}

void GtkShell::Impl::keep_band_above(const std::string& label) {
  auto& entry = get(label);
  if (entry.keep_above) return;
  // Without a window manager nothing keeps "always on top" windows above one that is raised
  // later (the editor shown after a capture would cover its card): they are raised again here.
  for (auto& [other, w] : windows) {
    if (other == label || !w.keep_above || w.parked || !gtk_widget_get_mapped(w.window)) continue;
    if (GdkWindow* gdk = gtk_widget_get_window(w.window)) gdk_window_raise(gdk);
  }
}
void GtkShell::maximize_impl(const std::string& label) { gtk_window_maximize(impl_->gtk_window(label)); }
void GtkShell::unmaximize_impl(const std::string& label) {
  GtkWindow* w = impl_->gtk_window(label);
  // A window manager may have made the monitor-sized region-selection overlay full screen on its
  // own (an undecorated window of the monitor's size): back to a normal window as well.
  gtk_window_unfullscreen(w);
  gtk_window_unmaximize(w);
}
void GtkShell::minimize_impl(const std::string& label) { gtk_window_iconify(impl_->gtk_window(label)); }

void GtkShell::destroy_impl(const std::string& label) {
  // The destroy handler drops the entry, so the label is free when this returns.
  gtk_widget_destroy(GTK_WIDGET(impl_->gtk_window(label)));
}

void GtkShell::center_impl(const std::string& label) {
  auto& entry = impl_->get(label);
  // Moved now for the size it is meant to have, and again at the configure that brings it.
  entry.centre_pending = true;
  entry.centre_asked_us = g_get_monotonic_time();
  impl_->place_centred(entry, nullptr);
}

bool GtkShell::is_maximized_impl(const std::string& label) { return gtk_window_is_maximized(impl_->gtk_window(label)); }

bool GtkShell::is_visible_impl(const std::string& label) {
  return gtk_widget_get_visible(GTK_WIDGET(impl_->gtk_window(label)));
}

namespace {

// The size of the union of the monitors, in logical pixels.
LogicalSize monitors_extent(GtkWindow* w) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
  int left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle g;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
    left = any ? std::min(left, g.x) : g.x;
    top = any ? std::min(top, g.y) : g.y;
    right = any ? std::max(right, g.x + g.width) : g.x + g.width;
    bottom = any ? std::max(bottom, g.y + g.height) : g.y + g.height;
    any = true;
  }
  return {static_cast<double>(right - left), static_cast<double>(bottom - top)};
}

}  // namespace

void GtkShell::set_size_impl(const std::string& label, LogicalSize wanted) {
  auto& entry = impl_->get(label);
  const LogicalSize size =
      fit_to_screen(wanted, monitors_extent(GTK_WINDOW(entry.window)), entry.min_size.value_or(LogicalSize{}));
  impl_->resize(entry, static_cast<int>(size.width), static_cast<int>(size.height));
}

void GtkShell::Impl::hold_size(Window& w, const GdkEventConfigure* event) {
  if (w.hold_until_us == 0) return;
  if (g_get_monotonic_time() > w.hold_until_us || w.hold_retries >= kSizeHoldRetries) {
    w.hold_until_us = 0;
    return;
  }
  // Synthetic configures only report a move by the window manager; the size is X's own.
  if (event->send_event || (event->width == w.width && event->height == w.height)) return;
  // A size below the minimum hint is one no window manager gives.
  if (!w.fixed && w.min_size && (w.width < w.min_size->width || w.height < w.min_size->height)) return;
  const LogicalSize seen{static_cast<double>(event->width), static_cast<double>(event->height)};
  const LogicalSize before{static_cast<double>(w.held_from_width), static_cast<double>(w.held_from_height)};
  if (!is_stale_size(seen, before, w.fixed ? LogicalSize{} : w.min_size.value_or(LogicalSize{}))) {
    w.hold_until_us = 0;
    return;
  }
  GdkWindow* gdk = gtk_widget_get_window(w.window);
  if (gdk == nullptr || !gtk_widget_get_mapped(w.window)) return;
  // Asked of X itself: GTK sends a size again only when its own request changes, and it already
  // holds this one as sent, so a resize through it would be dropped and the window stay put.
  ++w.hold_retries;
  w.resize_pending = true;
  w.resize_asked_us = g_get_monotonic_time();
  gdk_window_resize(gdk, w.width, w.height);
}

void GtkShell::Impl::resize(Window& entry, int width, int height) {
  GtkWindow* w = GTK_WINDOW(entry.window);
  entry.held_from_width = entry.seen_width > 0 ? entry.seen_width : entry.width;
  entry.held_from_height = entry.seen_height > 0 ? entry.seen_height : entry.height;
  entry.width = width;
  entry.height = height;
  entry.resize_pending = true;
  entry.resize_asked_us = g_get_monotonic_time();
  entry.hold_until_us = entry.resize_asked_us + kSizeHoldUs;
  entry.hold_retries = 0;
  if (entry.fixed) apply_size_hints(entry);
  gtk_window_set_default_size(w, entry.width, entry.height);
  gtk_window_resize(w, entry.width, entry.height);
}

void GtkShell::set_min_size_impl(const std::string& label, std::optional<LogicalSize> size) {
  auto& entry = impl_->get(label);
  if (size) {
    const auto at_least = [](double v, double floor) { return v >= floor ? v : floor; };
    size = LogicalSize{at_least(size->width, entry.made_min.width), at_least(size->height, entry.made_min.height)};
  } else if (entry.made_min.width > 0 || entry.made_min.height > 0) {
    size = entry.made_min;
  }
  entry.min_size = size;
  impl_->apply_size_hints(entry);
}

void GtkShell::set_position_impl(const std::string& label, LogicalPosition p) {
  auto& entry = impl_->get(label);
  entry.centre_pending = false;  // a place of its own replaces the centring
  gtk_window_move(GTK_WINDOW(entry.window), static_cast<int>(p.x), static_cast<int>(p.y));
}

LogicalSize GtkShell::inner_size_impl(const std::string& label) {
  int w = 0, h = 0;
  gtk_window_get_size(impl_->gtk_window(label), &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}

LogicalPosition GtkShell::outer_position_impl(const std::string& label) {
  int x = 0, y = 0;
  gtk_window_get_position(impl_->gtk_window(label), &x, &y);
  return {static_cast<double>(x), static_cast<double>(y)};
}

double GtkShell::scale_factor_impl(const std::string& label) {
  return gtk_widget_get_scale_factor(GTK_WIDGET(impl_->gtk_window(label)));
}

void GtkShell::set_decorations_impl(const std::string& label, bool on) {
  gtk_window_set_decorated(impl_->gtk_window(label), on);
}
void GtkShell::set_always_on_top_impl(const std::string& label, bool on) {
  impl_->get(label).keep_above = on;
  gtk_window_set_keep_above(impl_->gtk_window(label), on);
}
void GtkShell::raise_impl(const std::string& label) {
  // A bare restack: the window manager is not asked to activate it, so the focus stays put.
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(impl_->gtk_window(label)))) gdk_window_raise(gdk);
}
void GtkShell::set_resizable_impl(const std::string& label, bool on) {
  auto& entry = impl_->get(label);
  if (entry.fixed == !on) return;
  entry.fixed = !on;
  impl_->apply_size_hints(entry);
}
void GtkShell::start_dragging_impl(const std::string& label) {
  auto& entry = impl_->get(label);
  entry.centre_pending = false;  // the user places it now
  entry.hold_until_us = 0;
  GtkWindow* win = impl_->gtk_window(label);
  // The press reached the page through IPC, so its event is gone: start from where the
  // pointer is now, with the primary button.
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(win)));
  gint x = 0, y = 0;
  gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
  impl_->release_grabs_for_drag();
  gtk_window_begin_move_drag(win, 1, x, y, GDK_CURRENT_TIME);
}
void GtkShell::set_skip_taskbar_impl(const std::string& label, bool on) {
  gtk_window_set_skip_taskbar_hint(impl_->gtk_window(label), on);
  gtk_window_set_skip_pager_hint(impl_->gtk_window(label), on);
}
void GtkShell::set_background_color_impl(const std::string& label, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                         std::uint8_t a) {
  const GdkRGBA colour{r / 255.0, g / 255.0, b / 255.0, a / 255.0};
  // A window without a page keeps the colour it was made with.
  if (WebKitWebView* view = impl_->get(label).view) webkit_web_view_set_background_color(view, &colour);
}

void GtkShell::eval_impl(const std::string& label, const std::string& script) {
  auto& entry = impl_->get(label);
  if (entry.view == nullptr) return;
  if (!entry.page_committed) {
    entry.early_scripts.push_back(script);
    return;
  }
  webkit_web_view_evaluate_javascript(entry.view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void GtkShell::on_close_requested_impl(const std::string& label, std::function<bool()> handler) {
  run_on_ui([&] { impl_->close_handlers[label] = std::move(handler); });
}

}  // namespace vantorel::platform
