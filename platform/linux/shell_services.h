#pragma once
// Linux implementations of the shell services: the file manager and opener, the work area,
// printing, dialogs, clipboard, tray (GTK, WebKitGTK, GDBus, Ayatana AppIndicator) and global
// shortcuts (X11 key grabs).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/global_shortcuts.h"
#include "platform/printing.h"
#include "platform/tray.h"
#include "platform/work_area.h"

namespace vantorel::platform {

// What these services need from the window host, whose door to the GTK main thread they share.
// `run_on_ui` runs a function there and waits (at once when already there); `post_to_ui` queues
// one without waiting. The lookups are called on that thread and answer nullptr for an unknown
// label.
struct NativeAccess {
  std::function<void(const std::function<void()>&)> run_on_ui;
  std::function<void(std::function<void()>)> post_to_ui;
  std::function<GtkWindow*(const std::string&)> window;
  std::function<WebKitWebView*(const std::string&)> web_view;
};

class LinuxDesktop final : public Desktop {
 public:
  bool show_items(const std::string& file_uri) override;
  void spawn(const std::vector<std::string>& argv) override;
};

class GtkWorkArea final : public WorkAreaQuery {
 public:
  explicit GtkWorkArea(NativeAccess access) : access_(std::move(access)) {}
  std::optional<WorkArea> work_area_of(const std::string& label) override;
  bool window_manager_maximizes() override;
  bool monitor_size_means_full_screen() override;

 private:
  NativeAccess access_;
};

class WebKitPrinter final : public Printer {
 public:
  explicit WebKitPrinter(NativeAccess access) : access_(std::move(access)) {}
  void print_page(const std::string& label) override;

 private:
  NativeAccess access_;
};

/// The person's folder a save dialog opens in when it is given a bare file name: Videos for
/// recordings, Music for sound, Pictures for everything else.
GUserDirectory save_folder_for(const std::string& file_name);

/// The chosen path, with `extension` (no dot) added when the chosen file name has none.
std::string with_extension(const std::string& path, const std::string& extension);

class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(NativeAccess access) : access_(std::move(access)) {}
  std::optional<std::vector<std::string>> open(const FileDialogOptions& options) override;
  std::optional<std::string> save(const FileDialogOptions& options) override;
  bool message(const MessageOptions& options) override;

 private:
  NativeAccess access_;
};

class GtkClipboardService final : public Clipboard {
 public:
  explicit GtkClipboardService(NativeAccess access) : access_(std::move(access)) {}
  std::optional<std::string> read_text() override;
  void write_text(const std::string& text) override;
  std::optional<ClipboardImage> read_image() override;
  void write_image(const std::vector<std::uint8_t>& encoded) override;

 private:
  NativeAccess access_;
};

// The icon goes through Ayatana AppIndicator (StatusNotifierItem) when the session has a
// StatusNotifier host; without one there is no icon and no message.
class AppIndicatorTray final : public Tray {
 public:
  explicit AppIndicatorTray(NativeAccess access);
  ~AppIndicatorTray() override;
  bool create(TraySpec spec) override;
  bool shown() override;

 private:
  NativeAccess access_;
  struct State;
  std::unique_ptr<State> state_;
};

// Key grabs on the root window through a connection of its own, served by its own thread.
class X11GlobalShortcuts final : public GlobalShortcuts {
 public:
  // nullptr: $DISPLAY.
  explicit X11GlobalShortcuts(const char* display_name = nullptr);
  ~X11GlobalShortcuts() override;
  void register_shortcut(const std::string& accelerator, std::function<void(ShortcutState)> on_event) override;
  void unregister_shortcut(const std::string& accelerator) override;
  bool is_registered(const std::string& accelerator) override;
  void unregister_all() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantorel::platform
