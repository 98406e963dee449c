// The clipboard: text and images. Every GTK call runs on the main thread through NativeAccess::run_on_ui.
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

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

namespace {

// The pixel size in a PNG's header, or nothing when the bytes are not a PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(const guchar* data, gint length) {
  static constexpr guchar kSignature[] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (data == nullptr || length < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
    return std::nullopt;
  auto u32 = [&](int at) {
    return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) | (std::uint32_t{data[at + 2]} << 8) |
           std::uint32_t{data[at + 3]};
  };
  return std::pair{u32(16), u32(20)};
}

}  // namespace

std::optional<ClipboardImage> GtkClipboardService::read_image() {
  std::optional<ClipboardImage> out;
  access_.run_on_ui([&] {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    // A PNG is handed on as it is, measured from its header: decoding it here would hold every
    // window and, for a large picture, gigabytes; one past the cap is not decoded at all.
    if (GtkSelectionData* png =
            gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string("image/png"))) {
      const guchar* data = gtk_selection_data_get_data(png);
      const gint length = gtk_selection_data_get_length(png);
      if (auto size = png_size(data, length)) {
        out = ClipboardImage{size->first, size->second, {}};
        if (std::uint64_t{size->first} * size->second <= kMaxClipboardImagePixels) out->png.assign(data, data + length);
      }
      gtk_selection_data_free(png);
      if (out) return;
    }
    GdkPixbuf* pixbuf = gtk_clipboard_wait_for_image(clipboard);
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
