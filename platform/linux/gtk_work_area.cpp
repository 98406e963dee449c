// The work area of the monitor a window is on. Every GTK call runs on the main thread through NativeAccess::run_on_ui.
#include "platform/linux/shell_services.h"

#include <gdk/gdkx.h>

namespace vantorel::platform {

std::optional<WorkArea> GtkWorkArea::work_area_of(const std::string& label) {
  std::optional<WorkArea> out;
  access_.run_on_ui([&] {
    GtkWindow* window = access_.window(label);
    if (window == nullptr) return;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    GdkMonitor* monitor =
        gdk != nullptr ? gdk_display_get_monitor_at_window(display, gdk) : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return;
    GdkRectangle r{};
    // The monitor minus panels and docks (_NET_WORKAREA), in the same units as window positions.
    gdk_monitor_get_workarea(monitor, &r);
    out = WorkArea{static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.width),
                   static_cast<double>(r.height)};
  });
  return out;
}

bool GtkWorkArea::window_manager_maximizes() {
  bool supported = false;
  access_.run_on_ui([&] {
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr || !GDK_IS_X11_SCREEN(screen)) return;
    supported =
        gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT")) &&
        gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_HORZ"));
  });
  return supported;
}

bool GtkWorkArea::monitor_size_means_full_screen() {
  bool rule = false;
  access_.run_on_ui([&] {
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr || !GDK_IS_X11_SCREEN(screen)) return;
    const char* name = gdk_x11_screen_get_window_manager_name(screen);
    // mutter names itself so, and so does GNOME Shell, which is built on it.
    rule = name != nullptr && (g_str_has_prefix(name, "Mutter") || g_str_has_prefix(name, "GNOME Shell"));
  });
  return rule;
}

}  // namespace vantorel::platform
