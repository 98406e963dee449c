// The file manager and the opener. Every GTK call runs on the main thread through NativeAccess::run_on_ui.
#include <gio/gio.h>

#include <cstring>
#include <stdexcept>

#include "platform/linux/shell_services.h"
#include "platform/linux/gerror_text.h"

namespace vantorel::platform {

bool LinuxDesktop::show_items(const std::string& file_uri) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return false;
  }
  const gchar* uris[] = {file_uri.c_str(), nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
  g_object_unref(bus);
  if (reply == nullptr) {
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

void LinuxDesktop::spawn(const std::vector<std::string>& argv) {
  std::vector<gchar*> args;
  for (const auto& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
  args.push_back(nullptr);
  GError* error = nullptr;
  // No shell, no waiting; the double fork of g_spawn_async leaves no child to reap.
  if (!g_spawn_async(
          nullptr, args.data(), nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
          nullptr, nullptr, nullptr, &error))
    throw std::runtime_error(take_error(error));
}

}  // namespace vantorel::platform
