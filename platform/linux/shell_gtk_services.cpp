// The GTK-side services. Every GTK call runs on the main thread through NativeAccess::run_on_ui.
#include <gio/gio.h>

#include <cstring>
#include <stdexcept>

#include "platform/linux/shell_services.h"

#ifdef VANTOREL_HAVE_APPINDICATOR
#include <libayatana-appindicator/app-indicator.h>
#endif

namespace vantorel::platform {

namespace {

// Takes ownership of the error: the message is copied before the free, and a null error gives a
// fixed text.
std::string take_error(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

}  // namespace

// ---- file manager and opener -------------------------------------------------------------------

bool LinuxDesktop::show_items(const std::string& file_uri) {
  // False covers a missing session bus, an error reply and no answer within 3000 ms; the error
  // text is dropped.
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return false;
  }
  // The ^as format reads strings up to a null entry, hence the closing nullptr, and copies them
  // into the variant.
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

// ---- work area ---------------------------------------------------------------------------------

std::optional<WorkArea> GtkWorkArea::work_area_of(const std::string& label) {
  // Filled inside the lambda and read after it, so run_on_ui has to finish the lambda before
  // returning. The other services here lean on the same rule.
  std::optional<WorkArea> out;
  access_.run_on_ui([&] {
    GtkWindow* window = access_.window(label);
    if (window == nullptr) return;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    // A window not yet realized has no GdkWindow, so the primary monitor is used; a display may
    // name no primary, and then the first monitor stands in.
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

// ---- printing ----------------------------------------------------------------------------------

void WebKitPrinter::print_page(const std::string& label) {
  WebKitWebView* view = nullptr;
  access_.run_on_ui([&] {
    view = access_.web_view(label);
    // The reference keeps the view alive between this lambda and the posted one, which drops it
    // after the dialog.
    if (view != nullptr) g_object_ref(view);
  });
  if (view == nullptr) throw std::runtime_error("web view not found");
  // Posted from the calling thread, so the command answers without waiting for the dialog.
  access_.post_to_ui([view] {
    WebKitPrintOperation* op = webkit_print_operation_new(view);
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // gtk_widget_get_toplevel returns the topmost widget even when that is no window, so the type
    // is checked before it becomes the dialog's parent.
    webkit_print_operation_run_dialog(op, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    g_object_unref(op);
    g_object_unref(view);
  });
}

// ---- dialogs -----------------------------------------------------------------------------------

namespace {

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      // Extensions come without a dot: "png" becomes "*.png". "*" stays as it is, since "*.*"
      // would miss names without a dot.
      const std::string pattern = ext == "*" ? "*" : "*." + ext;
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// An existing folder is opened as is. Otherwise the path is split: when saving, "/tmp/report.pdf"
// opens /tmp and proposes report.pdf, while plain "report.pdf" sets just the name, because its
// folder part is "." and the path is not absolute.
void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
  if (path.empty()) return;
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  gchar* dir = g_path_get_dirname(path.c_str());
  gchar* base = g_path_get_basename(path.c_str());
  if (g_path_is_absolute(path.c_str())) gtk_file_chooser_set_current_folder(chooser, dir);
  if (saving) gtk_file_chooser_set_current_name(chooser, base);
  g_free(dir);
  g_free(base);
}

// The key or click that closed a dialog has its release still on its way to the dialog's window.
// Freed at once, the dialog would be gone when GTK hands that release on (a Gtk-CRITICAL about a
// widget not realized for the event); hidden now and freed once the events queued by then have
// been handled, it meets them still whole.
void release_dialog(GtkFileChooserNative* native) {
  gtk_native_dialog_hide(GTK_NATIVE_DIALOG(native));
  // Makes the display server finish the hide first, so the events it causes arrive before the
  // low-priority idle call, which runs after pending GTK events.
  gdk_display_sync(gdk_display_get_default());
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer p) {
        g_object_unref(p);
        return G_SOURCE_REMOVE;
      },
      native, nullptr);
}

}  // namespace

std::optional<std::vector<std::string>> GtkDialogs::open(const FileDialogOptions& o) {
  std::optional<std::vector<std::string>> out;
  access_.run_on_ui([&] {
    const GtkFileChooserAction action =
        o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    // The native chooser is not a floating widget: the reference made here is ours until
    // release_dialog() gives it up.
    GtkFileChooserNative* native = gtk_file_chooser_native_new(o.title.empty() ? "Open" : o.title.c_str(),
                                                               access_.window(o.parent), action, "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, o.multiple);
    add_filters(chooser, o.filters);
    apply_default_path(chooser, o.default_path, false);
    // Runs a nested main loop, so other UI work goes on while this call waits for the user.
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
      std::vector<std::string> paths;
      // Both the list and its strings belong to the caller: the strings are freed in the loop, the
      // list nodes after it.
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      for (GSList* it = files; it != nullptr; it = it->next) {
        paths.emplace_back(static_cast<char*>(it->data));
        g_free(it->data);
      }
      g_slist_free(files);
      // Selections without a local path are left out by GTK, so an accepted dialog can still yield
      // nothing; that counts as cancelled.
      if (!paths.empty()) out = std::move(paths);
    }
    release_dialog(native);
  });
  return out;
}

std::optional<std::string> GtkDialogs::save(const FileDialogOptions& o) {
  std::optional<std::string> out;
  access_.run_on_ui([&] {
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(o.title.empty() ? "Save" : o.title.c_str(), access_.window(o.parent),
                                    GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    // GTK itself asks before an existing file is chosen, so a returned path already carries the
    // user's consent to overwrite.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, o.filters);
    apply_default_path(chooser, o.default_path, true);
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
      if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
        out = name;
        g_free(name);
      }
    }
    release_dialog(native);
  });
  return out;
}

// True only for the OK or Yes button; Escape or closing the window gives another response and
// counts as a refusal, even when OK is the sole button.
bool GtkDialogs::message(const MessageOptions& o) {
  bool accepted = false;
  access_.run_on_ui([&] {
    const GtkMessageType type = o.kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                                : o.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                                 : GTK_MESSAGE_INFO;
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(access_.window(o.parent), GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                               o.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), o.title.c_str());
    auto label = [](const std::string& custom, const char* fallback) {
      return custom.empty() ? fallback : custom.c_str();
    };
    switch (o.buttons) {
      case MessageButtons::Ok:
        gtk_dialog_add_button(GTK_DIALOG(dialog), label(o.ok_label, "_OK"), GTK_RESPONSE_OK);
        break;
      case MessageButtons::OkCancel:
        gtk_dialog_add_button(GTK_DIALOG(dialog), label(o.cancel_label, "_Cancel"), GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(dialog), label(o.ok_label, "_OK"), GTK_RESPONSE_OK);
        break;
      case MessageButtons::YesNo:
        // No and Yes reuse the Cancel and OK responses, so one comparison below serves the three
        // layouts.
        gtk_dialog_add_button(GTK_DIALOG(dialog), label(o.cancel_label, "_No"), GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(dialog), label(o.ok_label, "_Yes"), GTK_RESPONSE_OK);
        break;
    }
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    accepted = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
    gtk_widget_destroy(dialog);
  });
  return accepted;
}

// ---- clipboard ---------------------------------------------------------------------------------

std::optional<std::string> GtkClipboardService::read_text() {
  std::optional<std::string> out;
  access_.run_on_ui([&] {
    // Waits in a nested main loop for the clipboard's owner to answer; null means it holds no
    // text.
    if (gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD))) {
      out = text;
      g_free(text);
    }
  });
  return out;
}

void GtkClipboardService::write_text(const std::string& text) {
  access_.run_on_ui([&] {
    GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    // GTK wants the length in bytes, which is what size() gives: "é" counts as 2.
    gtk_clipboard_set_text(cb, text.c_str(), static_cast<gint>(text.size()));
    // Asks a clipboard manager to keep the content, so it can outlive this process.
    gtk_clipboard_store(cb);
  });
}

std::optional<ClipboardImage> GtkClipboardService::read_image() {
  std::optional<ClipboardImage> out;
  access_.run_on_ui([&] {
    GdkPixbuf* pixbuf = gtk_clipboard_wait_for_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (pixbuf == nullptr) return;
    gchar* buffer = nullptr;
    gsize size = 0;
    // Whatever format the owner offered, the result is a PNG file in memory, not raw pixels; width
    // and height describe the same picture. A failed encode leaves the result as nullopt.
    if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) {
      out = ClipboardImage{static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf)),
                           static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf)),
                           std::vector<std::uint8_t>(buffer, buffer + size)};
      g_free(buffer);
    }
    g_object_unref(pixbuf);
  });
  return out;
}

void GtkClipboardService::write_image(const std::vector<std::uint8_t>& encoded) {
  // Carries the error out of the lambda, so the exception is thrown on the calling thread rather
  // than inside the main loop.
  std::string failure;
  access_.run_on_ui([&] {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    // Closing tells the loader that the data has ended, which is where a truncated image shows up;
    // the pixbuf is complete only after it.
    if (!gdk_pixbuf_loader_write(loader, encoded.data(), encoded.size(), &error) ||
        !gdk_pixbuf_loader_close(loader, &error)) {
      failure = "the image could not be read: " + take_error(error);
      g_object_unref(loader);
      return;
    }
    // The loader owns this pixbuf. The clipboard takes its own reference, so the loader can go
    // afterwards.
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_image(cb, pixbuf);
    gtk_clipboard_store(cb);
    g_object_unref(loader);
  });
  if (!failure.empty()) throw std::runtime_error(failure);
}

// ---- tray --------------------------------------------------------------------------------------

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
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  // NameHasOwner only asks and does not start the service; a missing bus, an error or no answer
  // within 2000 ms counts as no host.
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

}  // namespace

bool AppIndicatorTray::create(TraySpec spec) {
#ifdef VANTOREL_HAVE_APPINDICATOR
  // One tray per object; a missing icon or host is refused before anything is written to disk.
  if (state_ || spec.icon_png.empty() || !status_notifier_host_present()) return false;
  // Built aside and moved into state_ only once the indicator exists, so a failed attempt leaves
  // state_ empty and create() can be tried again.
  auto state = std::make_unique<State>();
  state->spec = std::move(spec);
  // The indicator takes icons by file: the PNG goes into a private folder of our own.
  gchar* dir = g_build_filename(g_get_user_runtime_dir(), state->spec.app_id.c_str(), "tray", nullptr);
  state->icon_dir = dir;
  g_free(dir);
  if (g_mkdir_with_parents(state->icon_dir.c_str(), 0700) != 0) return false;
  // The file's stem has to match the icon name given to the indicator below, which looks it up in
  // icon_dir.
  const std::string icon_path = state->icon_dir + "/vantorel-tray.png";
  if (!g_file_set_contents(icon_path.c_str(), reinterpret_cast<const gchar*>(state->spec.icon_png.data()),
                           static_cast<gssize>(state->spec.icon_png.size()), nullptr))
    return false;
  bool created = false;
  // The menu callbacks keep this raw pointer. Moving the smart pointer into state_ does not move
  // the State itself, so the address does not change.
  State* s = state.get();
  access_.run_on_ui([&] {
    s->indicator =
        app_indicator_new(s->spec.app_id.c_str(), "vantorel-tray", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    app_indicator_set_icon_theme_path(s->indicator, s->icon_dir.c_str());
    app_indicator_set_icon_full(s->indicator, "vantorel-tray", s->spec.tooltip.c_str());
    app_indicator_set_title(s->indicator, s->spec.tooltip.c_str());
    GtkWidget* menu = gtk_menu_new();
    for (const auto& item : s->spec.items) {
      GtkWidget* mi = gtk_menu_item_new_with_label(item.label.c_str());
      // Each menu item owns a copy of its id, freed with the widget, for the callback to read.
      g_object_set_data_full(G_OBJECT(mi), "vantorel-id", g_strdup(item.id.c_str()), g_free);
      // The unary plus turns the captureless lambda into a plain function pointer, which
      // G_CALLBACK can cast.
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
    // A new indicator starts out passive, which hides it, so it is made active once its menu is
    // set.
    app_indicator_set_status(s->indicator, APP_INDICATOR_STATUS_ACTIVE);
    created = true;
  });
  if (created) state_ = std::move(state);
  return created;
#else
  (void)spec;
  return false;
#endif
}

}  // namespace vantorel::platform
