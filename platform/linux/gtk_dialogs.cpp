// File and message dialogs. Every GTK call runs on the main thread through NativeAccess::run_on_ui.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <stdexcept>

#include "platform/linux/shell_services.h"

namespace vantorel::platform {

namespace {

// Only one file dialog at a time: a second one would run inside the first's loop and leave the
// first unanswered until it closes.
bool file_dialog_up = false;

// Whether the Escape key is down right now. An Escape held down (a key whose release never came)
// would close every new dialog the moment it maps, so the page would get "nothing chosen" without
// the person ever seeing a dialog.
bool escape_is_down() {
  GdkDisplay* display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const KeyCode code = XKeysymToKeycode(x, XK_Escape);
  if (code == 0) return false;
  char keys[32] = {};
  XQueryKeymap(x, keys);
  return (keys[code / 8] & (1 << (code % 8))) != 0;
}

// The Escape that was already down when the dialog came up is not the person's answer to it:
// its presses (repeats) are let go until its release.
struct EscapeHeld {
  bool held = false;
};

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* state = static_cast<EscapeHeld*>(data);
  return state->held && event->keyval == GDK_KEY_Escape ? TRUE : FALSE;
}

gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer data) {
  if (event->keyval == GDK_KEY_Escape) static_cast<EscapeHeld*>(data)->held = false;
  return FALSE;
}

// Runs a file chooser dialog: shown, and answered only by the person.
gint run_file_dialog(GtkWidget* dialog) {
  if (file_dialog_up) {
    gtk_widget_destroy(dialog);
    throw std::runtime_error("Another file dialog is already open");
  }
  file_dialog_up = true;
  EscapeHeld state{escape_is_down()};
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(on_key_press), &state);
  g_signal_connect(dialog, "key-release-event", G_CALLBACK(on_key_release), &state);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  g_signal_handlers_disconnect_matched(dialog, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &state);
  file_dialog_up = false;
  return response;
}

// A parent that is not shown cannot hold a dialog above it.
GtkWindow* shown_parent(GtkWindow* parent) {
  return parent && gtk_widget_get_visible(GTK_WIDGET(parent)) ? parent : nullptr;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      const std::string pattern = ext == "*" ? "*" : "*." + ext;
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
  if (path.empty()) return;
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  gchar* dir = g_path_get_dirname(path.c_str());
  gchar* base = g_path_get_basename(path.c_str());
  if (g_path_is_absolute(path.c_str())) {
    gtk_file_chooser_set_current_folder(chooser, dir);
  } else if (saving) {
    // A bare name would open in the program's working folder; the person's own folder for
    // that kind of file is where they look for it afterwards.
    const gchar* folder = g_get_user_special_dir(save_folder_for(base));
    if (folder == nullptr || !g_file_test(folder, G_FILE_TEST_IS_DIR)) folder = g_get_home_dir();
    gtk_file_chooser_set_current_folder(chooser, folder);
  }
  if (saving) gtk_file_chooser_set_current_name(chooser, base);
  g_free(dir);
  g_free(base);
}

// The first real extension of each filter, to add to a name typed without one.
std::vector<std::pair<GtkFileFilter*, std::string>> filter_extensions(GtkFileChooser* chooser,
                                                                      const std::vector<FileFilter>& filters) {
  std::vector<std::pair<GtkFileFilter*, std::string>> out;
  GSList* added = gtk_file_chooser_list_filters(chooser);
  GSList* it = added;
  for (const auto& f : filters) {
    if (it == nullptr) break;
    std::string ext;
    for (const auto& e : f.extensions)
      if (e != "*" && !e.empty()) {
        ext = e;
        break;
      }
    out.emplace_back(static_cast<GtkFileFilter*>(it->data), ext);
    it = it->next;
  }
  g_slist_free(added);
  return out;
}

// The key or click that closed a dialog has its release still on its way to the dialog's window.
// Freed at once, the dialog would be gone when GTK hands that release on (a Gtk-CRITICAL about a
// widget not realized for the event); hidden now and freed once the events queued by then have
// been handled, it meets them still whole.
void release_dialog(GtkWidget* dialog) {
  gtk_widget_hide(dialog);
  gdk_display_sync(gdk_display_get_default());
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer p) {
        gtk_widget_destroy(GTK_WIDGET(p));
        return G_SOURCE_REMOVE;
      },
      dialog, nullptr);
}

}  // namespace

GUserDirectory save_folder_for(const std::string& file_name) {
  const auto dot = file_name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : file_name.substr(dot + 1);
  for (auto& c : ext) c = static_cast<char>(g_ascii_tolower(c));
  if (ext == "mp4" || ext == "webm" || ext == "gif" || ext == "mkv") return G_USER_DIRECTORY_VIDEOS;
  if (ext == "wav" || ext == "mp3" || ext == "ogg" || ext == "flac") return G_USER_DIRECTORY_MUSIC;
  return G_USER_DIRECTORY_PICTURES;
}

std::string with_extension(const std::string& path, const std::string& extension) {
  if (extension.empty()) return path;
  const auto slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // A leading dot names a hidden file, not an extension.
  if (base.empty() || base.find('.', 1) != std::string::npos) return path;
  return path + "." + extension;
}

std::optional<std::vector<std::string>> GtkDialogs::open(const FileDialogOptions& o) {
  std::optional<std::vector<std::string>> out;
  access_.run_on_ui([&] {
    const GtkFileChooserAction action =
        o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(o.title.empty() ? "Open" : o.title.c_str(), shown_parent(access_.window(o.parent)),
                                    action, "_Cancel", GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, o.multiple);
    add_filters(chooser, o.filters);
    apply_default_path(chooser, o.default_path, false);
    if (run_file_dialog(dialog) == GTK_RESPONSE_ACCEPT) {
      std::vector<std::string> paths;
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      for (GSList* it = files; it != nullptr; it = it->next) {
        paths.emplace_back(static_cast<char*>(it->data));
        g_free(it->data);
      }
      g_slist_free(files);
      if (!paths.empty()) out = std::move(paths);
    }
    release_dialog(dialog);
  });
  return out;
}

std::optional<std::string> GtkDialogs::save(const FileDialogOptions& o) {
  std::optional<std::string> out;
  access_.run_on_ui([&] {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        o.title.empty() ? "Save" : o.title.c_str(), shown_parent(access_.window(o.parent)),
        GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel", GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, o.filters);
    const auto extensions = filter_extensions(chooser, o.filters);
    apply_default_path(chooser, o.default_path, true);
    while (run_file_dialog(dialog) == GTK_RESPONSE_ACCEPT) {
      gchar* name = gtk_file_chooser_get_filename(chooser);
      if (name == nullptr) break;
      std::string chosen = name;
      g_free(name);
      // A name typed without an extension gets the chosen filter's, so the file shows up in
      // dialogs filtered on it. A file of that full name already there is asked about again.
      GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
      std::string ext;
      for (const auto& [filter, e] : extensions)
        if (filter == current || (current == nullptr && ext.empty())) ext = e;
      const std::string full = with_extension(chosen, ext);
      if (full != chosen && g_file_test(full.c_str(), G_FILE_TEST_EXISTS)) {
        gchar* base = g_path_get_basename(full.c_str());
        gtk_file_chooser_set_current_name(chooser, base);
        g_free(base);
        continue;
      }
      out = full;
      break;
    }
    release_dialog(dialog);
  });
  return out;
}

bool GtkDialogs::message(const MessageOptions& o) {
  bool accepted = false;
  access_.run_on_ui([&] {
    const GtkMessageType type = o.kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                                : o.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                                 : GTK_MESSAGE_INFO;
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

}  // namespace vantorel::platform
