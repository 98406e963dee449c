#pragma once
// The shell host over GTK 3 and WebKitGTK 4.1: windows by label, the app:// scheme serving the
// embedded front end, the invoke channel to the command registries, and events to the pages.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/capture_exclusion.h"
#include "platform/host_config.h"
#include "platform/window_host.h"
#include "platform/transport.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace vantorel::platform {

// A call into the UI thread after its loop has ended: the windows are gone, which callers that
// only tidy the screen may take as done.
struct UiLoopEnded : std::runtime_error {
  UiLoopEnded() : std::runtime_error("the application is exiting") {}
};

struct ShellOptions {
  std::string identifier;   // names the folders of the web data and cache
  std::string dev_url;      // when set, main's pages come from this server instead of the assets
  bool automation = false;  // WebKitWebDriver drives the app: views are made on its request
  // The camera page sees WebKit's stand-in cameras instead of the machine's (tests without one).
  bool mock_capture_devices = false;
  // The windows whose pages may ask for the camera; every other page is refused it.
  std::vector<std::string> camera_windows;
};

// How the host hands a request on: returns false when no command has that name.
using CommandSink = std::function<bool(CommandRequest, Responder)>;
// Checked before a plug-in command runs; an error text refuses it.
using PluginGate = std::function<std::optional<std::string>(const CommandRequest&)>;

// The glibc tunables the web processes start with, given the host's own (`current`, null when
// unset): the host's plus a fixed mmap threshold, unless the host already chose one. glibc otherwise
// raises the threshold to the largest mapped block freed so far, so once a window-sized canvas is
// given back, every block below that size comes from the brk heap, which cannot shrink past a block
// still in use: leaving the whiteboard kept about 8 MiB of it at the launcher for good.
std::string web_process_tunables(const char* current);

// Hands the web processes, which start with the host's environment, their allocator tunables. Call
// it before any other thread runs: it sets the environment.
void tune_web_process_allocator();

// Starts GTK under the app's identity: the program name and the window class (set after GTK's
// start, which would otherwise capitalise it from the program name). False without a display.
bool start_gtk(int& argc, char**& argv, std::string_view app_id);

class GtkShell final : public WindowHost, public CaptureExclusion {
 public:
  GtkShell(HostConfig config, ShellOptions options);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  void set_command_sink(CommandSink app_commands, CommandSink plugin_commands, PluginGate gate);
  // Creates the windows of the configuration (once). Their pages start loading at once, but no
  // request of theirs is served before the loop runs.
  void create_configured_windows();
  // Creates the configured windows if not done yet, calls `ready` and runs the loop; returns the
  // exit code.
  int run(const std::function<void()>& ready);

  // X11 has no per-window exclusion from screen grabs: excluded windows leave the screen while
  // a grab that they would appear in is made.
  std::function<void()> withdraw_excluded(const ScreenRect& area) override;
  // Runs `fn` on the UI thread: at once when already there, else queued and waited for.
  void run_on_ui(const std::function<void()>& fn);
  // Queues `fn` on the UI thread without waiting.
  void post_to_ui(std::function<void()> fn);

  // For the other GTK services: the native window and view of a label, or nullptr (UI thread only).
  GtkWindow* native_window(const std::string& label);
  WebKitWebView* native_view(const std::string& label);

  struct Impl;

 private:
  void run_in_window_context(const std::function<void()>& op) override;
  bool exists_impl(const std::string& label) override;
  void create_window_impl(const std::string& label, const WindowOptions& options) override;
  void show_impl(const std::string& label) override;
  void hide_impl(const std::string& label) override;
  void close_impl(const std::string& label) override;
  void destroy_impl(const std::string& label) override;
  void set_focus_impl(const std::string& label) override;
  void center_impl(const std::string& label) override;
  void maximize_impl(const std::string& label) override;
  void unmaximize_impl(const std::string& label) override;
  void minimize_impl(const std::string& label) override;
  bool is_maximized_impl(const std::string& label) override;
  bool is_visible_impl(const std::string& label) override;
  bool wait_until_hidden_impl(const std::string& label, std::chrono::milliseconds timeout) override;
  void park_impl(const std::string& label) override;
  void unpark_impl(const std::string& label, LogicalPosition position) override;
  void set_size_impl(const std::string& label, LogicalSize size) override;
  void set_min_size_impl(const std::string& label, std::optional<LogicalSize> size) override;
  void set_position_impl(const std::string& label, LogicalPosition position) override;
  LogicalSize inner_size_impl(const std::string& label) override;
  LogicalPosition outer_position_impl(const std::string& label) override;
  double scale_factor_impl(const std::string& label) override;
  void set_decorations_impl(const std::string& label, bool on) override;
  void set_always_on_top_impl(const std::string& label, bool on) override;
  void raise_impl(const std::string& label) override;
  void set_resizable_impl(const std::string& label, bool on) override;
  void start_dragging_impl(const std::string& label) override;
  void set_skip_taskbar_impl(const std::string& label, bool on) override;
  void set_ignore_cursor_events_impl(const std::string& label, bool on) override;
  void set_background_color_impl(const std::string& label, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                 std::uint8_t a) override;
  void place_topmost_impl(const std::string& label, const PhysicalRect& rect) override;
  void set_frame_shape_impl(const std::string& label, int thickness) override;
  bool set_content_shape_impl(const std::string& label, const std::optional<std::vector<LogicalRect>>& rects,
                              bool hold_pointer) override;
  void keep_above_impl(const std::string& label, const std::string& below) override;
  void set_excluded_from_capture_impl(const std::string& label, bool excluded) override;
  bool excluded_from_capture_impl(const std::string& label) override;
  void eval_impl(const std::string& label, const std::string& script) override;
  void emit_impl(const std::string& event, const nlohmann::ordered_json& payload) override;
  void emit_to_impl(const std::string& label, const std::string& event, const nlohmann::ordered_json& payload) override;
  ListenerId listen_impl(const std::string& event, std::function<void(const nlohmann::json&)> handler) override;
  void unlisten_impl(ListenerId id) override;
  void on_close_requested_impl(const std::string& label, std::function<bool()> handler) override;
  void exit_impl(int code) override;

  std::unique_ptr<Impl> impl_;
};

}  // namespace vantorel::platform
