// The clipboard: text and images. Every GTK call runs on the main thread through NativeAccess::run_on_ui.
#include <stdexcept>

#include "platform/linux/shell_services.h"
#include "platform/linux/gerror_text.h"

namespace vantorel::platform {

std::optional<std::string> GtkClipboardService::read_text() {
  std::optional<std::string> out;
  access_.run_on_ui([&] {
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
    gtk_clipboard_set_text(cb, text.c_str(), static_cast<gint>(text.size()));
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
  std::string failure;
  access_.run_on_ui([&] {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    if (!gdk_pixbuf_loader_write(loader, encoded.data(), encoded.size(), &error) ||
        !gdk_pixbuf_loader_close(loader, &error)) {
      failure = "the image could not be read: " + take_error(error);
      g_object_unref(loader);
      return;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_image(cb, pixbuf);
    gtk_clipboard_store(cb);
    g_object_unref(loader);
  });
  if (!failure.empty()) throw std::runtime_error(failure);
}

}  // namespace vantorel::platform
