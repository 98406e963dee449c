// The tray icon and its menu. Every GTK call runs on the main thread through NativeAccess::run_on_ui.
#include <gio/gio.h>

#include "platform/linux/shell_services.h"

#ifdef VANTOREL_HAVE_APPINDICATOR
#include <libayatana-appindicator/app-indicator.h>
#endif

namespace vantorel::platform {

// Held on the heap and reached by raw pointer from the menu callbacks, so its address must not
// change once the menu is built.
struct AppIndicatorTray::State {
  TraySpec spec;
#ifdef VANTOREL_HAVE_APPINDICATOR
  AppIndicator* indicator = nullptr;
#endif
  std::string icon_dir;
};

AppIndicatorTray::AppIndicatorTray(NativeAccess access) : access_(std::move(access)) {}

AppIndicatorTray::~AppIndicatorTray() = default;

namespace {

// A StatusNotifier host registers this watcher on the session bus; without it nothing would show.
bool status_notifier_host_present() {
  // Gives a counted reference to the session bus, which is released below as soon as the call is
  // done.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  // Blocks for at most 2000 ms. An error or a timeout yields null and is taken as "no host", the
  // same as a name without an owner.
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return false;
  // GVariant's "b" writes a gboolean, which is an int, so a C++ bool must not be passed in its
  // place.
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

}  // namespace

// Works on a local State and hands it to state_ only when everything succeeded, so a failed call
// leaves the object as it was and can be tried again. A second call after a success returns false.
bool AppIndicatorTray::create(TraySpec spec) {
#ifdef VANTOREL_HAVE_APPINDICATOR
  if (state_ || spec.icon_png.empty() || !status_notifier_host_present()) return false;
  auto state = std::make_unique<State>();
  state->spec = std::move(spec);
  // The indicator takes icons by file: the PNG goes into a private folder of our own.
  gchar* dir = g_build_filename(g_get_user_runtime_dir(), state->spec.app_id.c_str(), "tray", nullptr);
  state->icon_dir = dir;
  g_free(dir);
  if (g_mkdir_with_parents(state->icon_dir.c_str(), 0700) != 0) return false;
  // The file name without ".png" must match the icon name given to the indicator below, which is
  // looked up in icon_dir.
  const std::string icon_path = state->icon_dir + "/vantorel-tray.png";
  if (!g_file_set_contents(icon_path.c_str(), reinterpret_cast<const gchar*>(state->spec.icon_png.data()),
                           static_cast<gssize>(state->spec.icon_png.size()), nullptr))
    return false;
  bool created = false;
  State* s = state.get();
  // The lambda writes to locals by reference, so this counts on run_on_ui returning only after the
  // lambda has run.
  access_.run_on_ui([&] {
    s->indicator =
        app_indicator_new(s->spec.app_id.c_str(), "vantorel-tray", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    app_indicator_set_icon_theme_path(s->indicator, s->icon_dir.c_str());
    app_indicator_set_icon_full(s->indicator, "vantorel-tray", s->spec.tooltip.c_str());
    app_indicator_set_title(s->indicator, s->spec.tooltip.c_str());
    GtkWidget* menu = gtk_menu_new();
    for (const auto& item : s->spec.items) {
      GtkWidget* mi = gtk_menu_item_new_with_label(item.label.c_str());
      // The item owns this copy of the id, and g_free releases it with the item.
      g_object_set_data_full(G_OBJECT(mi), "vantorel-id", g_strdup(item.id.c_str()), g_free);
      g_signal_connect(mi, "activate", G_CALLBACK(+[](GtkMenuItem* m, gpointer data) {
                         auto* st = static_cast<State*>(data);
                         const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(m), "vantorel-id"));
                         if (st->spec.on_item && id != nullptr) st->spec.on_item(id);
                       }),
                       s);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), mi);
      // The icon's own activation (middle click; hosts open the menu on left and right click)
      // stands for "Show Window".
      if (item.id == s->spec.activate_item) app_indicator_set_secondary_activate_target(s->indicator, mi);
    }
    gtk_widget_show_all(menu);
    app_indicator_set_menu(s->indicator, GTK_MENU(menu));
    app_indicator_set_status(s->indicator, APP_INDICATOR_STATUS_ACTIVE);
    created = true;
  });
  // Moving the unique_ptr leaves the State where it is, so the pointer given to the callbacks
  // still matches.
  if (created) state_ = std::move(state);
  return created;
#else
  (void)spec;
  return false;
#endif
}

// Asks the bus anew on each call, since the watcher can go away after the icon was created; the
// call may therefore block.
bool AppIndicatorTray::shown() { return state_ != nullptr && status_notifier_host_present(); }

}  // namespace vantorel::platform
