#pragma once
// The state the GTK shell's parts share (one file per concern). Members are touched on the UI
// thread only unless a comment says otherwise. Private to platform/linux.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <vector>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/invoke_request.h"
#include "platform/linux/gtk_host.h"

namespace vantorel::platform {

inline constexpr char kOrigin[] = "app://localhost";

// Owns one reference of a GObject.
template <typename T>
struct GObjectPtr {
  T* p = nullptr;
  GObjectPtr() = default;
  explicit GObjectPtr(T* ptr) : p(ptr) {}
  ~GObjectPtr() {
    if (p) g_object_unref(p);
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  T* get() const { return p; }
};

inline std::string origin_of(const std::string& url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return {};
  auto path_start = url.find('/', scheme_end + 3);
  return url.substr(0, path_start);
}

struct GtkShell::Impl {
  struct Window {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool excluded_from_capture = false;
    bool keep_above = false;  // always on top
    // Taken off the screen while still mapped (gtk_parking.cpp): moved beyond the monitors, or
    // made transparent where the window manager keeps it on one, or unmapped where neither works.
    bool parked = false;
    bool parked_transparent = false;
    bool parked_unmapped = false;
    bool parked_no_shadow = false;
    gint64 parked_at_us = 0;
    gint64 hidden_at_us = 0;
    // Where the window last was on the screen (physical pixels), for the repaint that follows.
    std::optional<ScreenRect> last_on_screen;
    // A GTK window made non-resizable snaps to its child's natural size, and a web view's is
    // 200 px high whatever its page; so "not resizable" is a window pinned by equal minimum and
    // maximum hints at the size last asked for.
    bool fixed = false;
    // The size last asked for, until the window is configured at it; after that, the size it
    // has (the user may resize it).
    int width = 0;
    int height = 0;
    bool resize_pending = false;
    gint64 resize_asked_us = 0;
    // The size asked for is held for a while after the ask: a configure in that time at the size
    // the window had before (or that size raised to the minimum hint) is answered with the ask
    // again. Under load a window manager can apply a new minimum hint after it has granted the
    // asked size, and GTK, holding the ask as already sent, would never send it again. A
    // configure at any other size, or a drag the person starts, ends the hold: the person's
    // resize is not undone.
    gint64 hold_until_us = 0;
    int hold_retries = 0;
    int held_from_width = 0;
    int held_from_height = 0;
    // The size X last reported in a configure (0 before the first).
    int seen_width = 0;
    int seen_height = 0;
    std::optional<LogicalSize> min_size;
    // The minimum the window was made with: a page may raise the minimum, never go below this one.
    LogicalSize made_min{};
    // Pointer input passes through the window (its X input shape is empty).
    bool click_through = false;
    // When above 0, the window is cut down to a band this wide along its edges.
    int frame_thickness = 0;
    // What the window draws (logical pixels), the cut it takes where nothing composites.
    std::optional<std::vector<LogicalRect>> content_shape;
    // Whether the window holds the pointer while its content shape is in force and it takes input,
    // and whether it does now.
    bool hold_pointer = false;
    bool grab_held = false;
    guint grab_retry = 0;
    // A solid window without a page: its colour and the pulse timer.
    std::optional<std::uint32_t> solid_colour;
    guint pulse_timer = 0;
    // The window kept stacked above this one's label, if any.
    std::string keep_above_of;
    // A centring asked for and not yet seen by X: the window is moved again at each configure
    // until one reports it centred at the asked size, or until the time runs out.
    bool centre_pending = false;
    gint64 centre_asked_us = 0;
    // Until the window's first page has replaced the empty document the view starts with, a
    // script would run in that document and be lost with it: scripts wait here, in order.
    bool page_committed = true;
    std::vector<std::string> early_scripts;
  };
  // Asks for a new size of the window (logical pixels), keeping the pinned size hints in step.
  void resize(Window& w, int width, int height);
  // Asks X directly for the held size again when a configure reports another one in time.
  static void hold_size(Window& w, const GdkEventConfigure* event);
  // The X shapes that follow the window: the frame band after a resize, the empty input shape on
  // the window manager's frame once mapped (gtk_window_placement.cpp).
  static void apply_frame_shape(Window& w, int width, int height);
  static void apply_click_through(Window& w);
  // The bounding shape from the frame band or the content shape, and the pointer hold that goes
  // with a content shape (gtk_floating_windows.cpp).
  void apply_bounding_shape(const std::string& label, Window& w);
  void update_grab(const std::string& label, Window& w);
  void schedule_grab_retry(const std::string& label, Window& w);
  void release_grabs_for_drag();
  // Floating windows: no compositor shadow, typed as tool windows; solid windows' drawing.
  static void apply_floating_hints(GtkWidget* win, const WindowOptions& o);
  void make_solid(const std::string& label, Window& w, bool pulse);
  // Stacking kept by restack events from the X server (gtk_floating_windows.cpp).
  void watch_restacks();
  void check_stacking();
  bool restack_watch = false;
  bool restack_check_queued = false;
  void apply_size_hints(Window& w);
  // Where the window is on the screen now, kept for the repaint a wait follows (gtk_parking.cpp).
  static void note_on_screen(Window& w);
  // Moves the window beyond every monitor, keeping it mapped.
  void park(Window& w);
  // The window manager kept a parked window on a monitor: hide it another way.
  void park_harder(Window& w, bool composited);
  void unpark(Window& w, int x, int y);
  // Raises the visible always-on-top windows above `label`, unless it is one of them.
  void keep_band_above(const std::string& label);
  // X shows the window no more: unmapped, or parked beyond the monitors or transparent.
  bool left_screen(Window& w);
  // Moves the window to the middle of the primary monitor's work area for the size it is meant
  // to have; true when X has already configured it there at that size.
  bool place_centred(Window& w, const GdkEventConfigure* seen);
  // By label, so that a handler also covers a window created after it was set (the driver's
  // main window under automation).
  std::map<std::string, std::function<bool()>> close_handlers;

  GtkShell* owner = nullptr;
  HostConfig config;
  ShellOptions options;
  std::thread::id ui_thread;
  WebKitWebContext* web_context = nullptr;
  GdkPixbuf* icon = nullptr;              // the default window icon, given to every window
  std::map<std::string, Window> windows;  // UI thread only
  std::mutex listeners_mutex;
  std::map<ListenerId, std::pair<std::string, std::function<void(const nlohmann::json&)>>> listeners;
  ListenerId next_listener = 1;
  CommandSink app_commands, plugin_commands;
  PluginGate gate;
  int exit_code = 0;
  int automation_windows = 0;
  bool windows_created = false;
  // Whether the window manager keeps windows on a monitor when they are moved beyond them: learnt
  // the first time a window is parked, and guessed from the window manager's name before that.
  std::optional<bool> wm_keeps_on_screen;
  // Set when the loop has ended: work queued for the UI thread would never run, so callers on
  // other threads must not wait for it.
  std::atomic<bool> loop_done{false};

  Impl(GtkShell* o, HostConfig c, ShellOptions opts) : owner(o), config(std::move(c)), options(std::move(opts)) {}

  std::string label_of(WebKitWebView* view) const {
    for (const auto& [label, w] : windows)
      if (w.view == view) return label;
    return {};
  }

  Window& get(const std::string& label) {
    auto it = windows.find(label);
    if (it == windows.end()) throw WindowNotFound(label);
    return it->second;
  }

  GtkWindow* gtk_window(const std::string& label) { return GTK_WINDOW(get(label).window); }

  // The app:// scheme: assets and the invoke channel (app_scheme.cpp).
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data);
  void handle_scheme(WebKitURISchemeRequest* request);
  void refuse(WebKitURISchemeRequest* request, const InvokeRefusal& refusal);
  static std::optional<std::size_t> stream_size(GInputStream* stream);
  void handle_invoke(WebKitURISchemeRequest* request, const std::string& encoded_name, const std::string& label);
  void dispatch_invoke(WebKitURISchemeRequest* request, std::variant<CommandRequest, InvokeRefusal> parsed);
  // What a body that has been read amounts to: a command to run, a refusal, or nothing yet (a
  // part of a longer body). Runs on any thread.
  using SettledBody = std::optional<std::variant<CommandRequest, InvokeRefusal>>;
  SettledBody settle_body(const std::string& encoded_name,
                          std::map<std::string, std::string, CaseInsensitiveLess> headers,
                          std::vector<std::uint8_t> body, const std::string& label, std::size_t cap);
  void answer_settled(WebKitURISchemeRequest* request, SettledBody settled);
  PartedBodies parted_bodies;
  std::string dev_origin() const;
  bool handle_event_plugin(const CommandRequest& cmd, const Responder& respond);

  // Events into the pages and to the back end's listeners (page_events.cpp).
  void deliver(WebKitWebView* view, const std::string& event, const nlohmann::ordered_json& payload,
               const std::optional<std::string>& target);
  void notify_listeners(const std::string& event, const nlohmann::json& payload);

  // Web views with the bridge, their settings and navigation policy (web_view_factory.cpp).
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data);
  static void on_console_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data);
  WebKitWebView* make_view(const std::string& label, bool automation, WebKitWebView* related = nullptr);
  static gboolean on_camera_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data);

  // Windows by label (gtk_shell_windows.cpp).
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
  static void on_destroy(GtkWidget*, gpointer data);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data);
  static gboolean on_map(GtkWidget*, GdkEvent*, gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  WebKitWebView* create(const std::string& label, const WindowOptions& o, bool automation = false);
  WebKitWebView* create_solid(const std::string& label, GtkWidget* win, const WindowOptions& o);
  void connect_window_signals(const std::string& label, GtkWidget* win);
  static GtkWidget* on_automation_create_view(WebKitAutomationSession*, gpointer data);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data);
  WindowOptions main_options() const;
};

}  // namespace vantorel::platform
