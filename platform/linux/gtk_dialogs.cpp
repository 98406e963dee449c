// File and message dialogs. Every GTK call runs on the main thread through NativeAccess::run_on_ui.
#include "platform/linux/shell_services.h"

namespace vantorel::platform {

namespace {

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
  if (g_path_is_absolute(path.c_str())) gtk_file_chooser_set_current_folder(chooser, dir);
  if (saving) gtk_file_chooser_set_current_name(chooser, base);
  g_free(dir);
  g_free(base);
}

}  // namespace

std::optional<std::vector<std::string>> GtkDialogs::open(const FileDialogOptions& o) {
  std::optional<std::vector<std::string>> out;
  access_.run_on_ui([&] {
    const GtkFileChooserAction action =
        o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* native = gtk_file_chooser_native_new(o.title.empty() ? "Open" : o.title.c_str(),
                                                               access_.window(o.parent), action, "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, o.multiple);
    add_filters(chooser, o.filters);
    apply_default_path(chooser, o.default_path, false);
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
      std::vector<std::string> paths;
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      for (GSList* it = files; it != nullptr; it = it->next) {
        paths.emplace_back(static_cast<char*>(it->data));
        g_free(it->data);
      }
      g_slist_free(files);
      if (!paths.empty()) out = std::move(paths);
    }
    g_object_unref(native);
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
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, o.filters);
    apply_default_path(chooser, o.default_path, true);
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
      if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
        out = name;
        g_free(name);
      }
    }
    g_object_unref(native);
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
