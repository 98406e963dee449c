#include "platform/linux/gtk_host.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <chrono>
#include <thread>

#include "src/lib/log.h"

namespace vantorel::platform {

extern const char kBridgeScript[];

namespace {

constexpr const char kOrigin[] = "app://localhost";
constexpr const char kInvokePrefix[] = "/__vantorel/invoke/";
constexpr std::size_t kBodyChunk = 64 * 1024;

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

std::string json_for_script(const nlohmann::json& v) {
  // U+2028/2029 are valid in JSON but end a line in older script parsers; escape them anyway.
  std::string s = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

GBytes* bytes_of(std::string body) {
  auto* holder = new std::string(std::move(body));
  return g_bytes_new_with_free_func(holder->data(), holder->size(),
                                    [](gpointer p) { delete static_cast<std::string*>(p); }, holder);
}

// Asset bytes are shared with the table's cache: the response keeps them alive, nothing is copied.
GBytes* bytes_of(const context::SharedBytes& shared) {
  auto* holder = new context::SharedBytes(shared);
  return g_bytes_new_with_free_func((*holder)->data(), (*holder)->size(),
                                    [](gpointer p) { delete static_cast<context::SharedBytes*>(p); }, holder);
}

void finish_request(WebKitURISchemeRequest* request, int status, const char* reason, GBytes* bytes,
                    const std::string& content_type, bool allow_dev_origin, const std::string& dev_origin) {
  const gsize size = g_bytes_get_size(bytes);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), reason);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  if (allow_dev_origin && !dev_origin.empty()) soup_message_headers_append(headers, "Access-Control-Allow-Origin", dev_origin.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::string origin_of(const std::string& url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return {};
  auto path_start = url.find('/', scheme_end + 3);
  return url.substr(0, path_start);
}

// `width` and `height` are the size the window is about to have: right after a resize request
// GTK still reports the old one until the X server confirms it.
void center_on_primary(GtkWindow* w, int width, int height) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  if (width <= 0 || height <= 0) gtk_window_get_size(w, &width, &height);
  gtk_window_move(w, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

}  // namespace

struct GtkShell::Impl {
  struct Window {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool excluded_from_capture = false;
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
    std::optional<LogicalSize> min_size;
  };

  void apply_size_hints(Window& w) {
    GdkGeometry g{};
    int hints = 0;
    if (w.fixed) {
      g.min_width = g.max_width = w.width;
      g.min_height = g.max_height = w.height;
      hints = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
    } else if (w.min_size) {
      g.min_width = static_cast<int>(w.min_size->width);
      g.min_height = static_cast<int>(w.min_size->height);
      hints = GDK_HINT_MIN_SIZE;
    }
    gtk_window_set_geometry_hints(GTK_WINDOW(w.window), nullptr, hints ? &g : nullptr, GdkWindowHints(hints));
  }
  // By label, so that a handler also covers a window created after it was set (the driver's
  // main window under automation).
  std::map<std::string, std::function<bool()>> close_handlers;

  GtkShell* owner = nullptr;
  const context::AppContext& ctx;
  ShellOptions options;
  std::thread::id ui_thread;
  WebKitWebContext* web_context = nullptr;
  std::map<std::string, Window> windows;  // UI thread only
  std::mutex listeners_mutex;
  std::map<ListenerId, std::pair<std::string, std::function<void(const nlohmann::json&)>>> listeners;
  ListenerId next_listener = 1;
  std::mutex flags_mutex;
  std::map<std::string, bool> excluded;
  CommandSink app_commands, plugin_commands;
  PluginGate gate;
  int exit_code = 0;
  int automation_windows = 0;
  bool windows_created = false;
  // Set when the loop has ended: work queued for the UI thread would never run, so callers on
  // other threads must not wait for it.
  std::atomic<bool> loop_done{false};

  Impl(GtkShell* o, const context::AppContext& c, ShellOptions opts) : owner(o), ctx(c), options(std::move(opts)) {}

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

  // ---- the app:// scheme ----

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    static_cast<Impl*>(data)->handle_scheme(request);
  }

  void handle_scheme(WebKitURISchemeRequest* request) {
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    const std::string path = raw_path ? raw_path : "/";
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const std::string label = view ? label_of(view) : std::string();
    if (uri.rfind(std::string(kOrigin) + "/", 0) != 0 || label.empty()) {
      GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "Request refused");
      webkit_uri_scheme_request_finish_error(request, err);
      g_error_free(err);
      return;
    }
    if (path.rfind(kInvokePrefix, 0) == 0) {
      // Only the bridge's POST invokes: an image or link pointing here must not run a command.
      const char* method = webkit_uri_scheme_request_get_http_method(request);
      if (!method || std::strcmp(method, "POST") != 0) {
        finish_request(request, 405, "Method Not Allowed", bytes_of(std::string("Commands are invoked with POST")),
                       "text/plain; charset=utf-8", false, {});
        return;
      }
      handle_invoke(request, path.substr(sizeof(kInvokePrefix) - 1), label);
      return;
    }
    auto served = context::serve(ctx.assets, path);
    if (!served) {
      GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Asset could not be loaded");
      webkit_uri_scheme_request_finish_error(request, err);
      g_error_free(err);
      return;
    }
    finish_request(request, 200, "OK", bytes_of(served->bytes), served->content_type, false, {});
  }

  static std::string percent_decode(const std::string& s) {
    char* decoded = g_uri_unescape_string(s.c_str(), nullptr);
    if (!decoded) return s;
    std::string out = decoded;
    g_free(decoded);
    return out;
  }

  void handle_invoke(WebKitURISchemeRequest* request, const std::string& encoded_name, const std::string& label) {
    CommandRequest cmd;
    cmd.name = percent_decode(encoded_name);
    cmd.window_label = label;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
      soup_message_headers_foreach(
          headers,
          [](const char* name, const char* value, gpointer data) {
            static_cast<CommandRequest*>(data)->headers[name] = value;
          },
          &cmd);
    }
    auto type = cmd.headers.find("Content-Type");
    const bool json = type == cmd.headers.end() || type->second.rfind("application/json", 0) == 0;
    // Frames of the annotated export are megabytes each: read straight into the request's buffer.
    std::vector<std::uint8_t> body;
    if (auto length = cmd.headers.find("Content-Length"); length != cmd.headers.end()) {
      body.reserve(std::strtoull(length->second.c_str(), nullptr, 10));
    }
    if (GInputStream* stream = webkit_uri_scheme_request_get_http_body(request)) {
      std::size_t used = 0;
      for (;;) {
        if (body.capacity() - used < kBodyChunk) body.reserve(std::max(body.capacity() * 2, used + kBodyChunk));
        body.resize(body.capacity());
        const gssize got = g_input_stream_read(stream, body.data() + used, body.size() - used, nullptr, nullptr);
        if (got <= 0) break;
        used += static_cast<std::size_t>(got);
      }
      body.resize(used);
      g_object_unref(stream);
    }
    if (json) {
      const char* text = reinterpret_cast<const char*>(body.data());
      cmd.json = body.empty() ? nlohmann::json::object() : nlohmann::json::parse(text, text + body.size(), nullptr, false);
      if (cmd.json.is_discarded()) {
        finish_request(request, 400, "Bad Request", bytes_of(std::string("Invalid JSON in the request body")),
                       "text/plain; charset=utf-8", true, dev_origin());
        return;
      }
    } else {
      cmd.is_raw = true;
      cmd.raw = std::move(body);
    }

    const bool plugin = cmd.name.rfind("plugin:", 0) == 0;
    g_object_ref(request);
    auto respond = [this, request](CommandReply reply) {
      owner->post_to_ui([this, request, reply = std::move(reply)]() mutable {
        finish_request(request, reply.ok ? 200 : 400, reply.ok ? "OK" : "Command Failed", bytes_of(std::move(reply.body)),
                       reply.ok ? "application/json" : "text/plain; charset=utf-8", true, dev_origin());
        g_object_unref(request);
      });
    };
    if (plugin) {
      if (handle_event_plugin(cmd, respond)) return;
      if (gate) {
        if (auto refusal = gate(cmd)) {
          respond({false, *refusal});
          return;
        }
      }
    }
    const std::string name = cmd.name;
    CommandSink& sink = plugin ? plugin_commands : app_commands;
    if (!sink || !sink(std::move(cmd), respond)) respond({false, "Command " + name + " not found"});
  }

  std::string dev_origin() const { return options.dev_url.empty() ? std::string() : origin_of(options.dev_url); }

  // Events that pages send to each other and to the back end.
  bool handle_event_plugin(const CommandRequest& cmd, const Responder& respond) {
    if (cmd.name != "plugin:event|emit" && cmd.name != "plugin:event|emit_to") return false;
    if (cmd.is_raw || !cmd.json.is_object() || !cmd.json.contains("event") || !cmd.json["event"].is_string()) {
      respond({false, "invalid args `event` for command `" + cmd.name.substr(7) + "`: missing event name"});
      return true;
    }
    const std::string event = cmd.json["event"];
    const nlohmann::json payload = cmd.json.value("payload", nlohmann::json());
    if (cmd.name == "plugin:event|emit") {
      owner->emit(event, payload);
      notify_listeners(event, payload);
    } else {
      if (!cmd.json.contains("target") || !cmd.json["target"].is_string()) {
        respond({false, "invalid args `target` for command `event|emit_to`: missing target"});
        return true;
      }
      owner->emit_to(cmd.json["target"], event, payload);
      notify_listeners(event, payload);
    }
    respond({true, "null"});
    return true;
  }

  // ---- events into pages ----

  void deliver(WebKitWebView* view, const std::string& event, const nlohmann::json& payload,
               const std::optional<std::string>& target) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&b, "{sv}", "e", g_variant_new_string(event.c_str()));
    g_variant_builder_add(&b, "{sv}", "p", g_variant_new_string(json_for_script(payload).c_str()));
    g_variant_builder_add(&b, "{sv}", "t", g_variant_new_string(target.value_or("").c_str()));
    webkit_web_view_call_async_javascript_function(
        view, "const b = window.__VANTOREL__; if (b) b.__deliver(e, JSON.parse(p), t === '' ? null : t); return 0;",
        -1, g_variant_builder_end(&b), nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  void notify_listeners(const std::string& event, const nlohmann::json& payload) {
    std::vector<std::function<void(const nlohmann::json&)>> targets;
    {
      std::lock_guard lock(listeners_mutex);
      for (auto& [id, l] : listeners)
        if (l.first == event) targets.push_back(l.second);
    }
    for (auto& t : targets) t(payload);
  }

  // ---- windows ----

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* pair = static_cast<std::pair<Impl*, std::string>*>(data);
    Impl* self = pair->first;
    auto it = self->close_handlers.find(pair->second);
    if (it == self->close_handlers.end()) return FALSE;
    std::function<bool()> handler = it->second;
    return handler() ? TRUE : FALSE;
  }

  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* pair = static_cast<std::pair<Impl*, std::string>*>(data);
    auto it = pair->first->windows.find(pair->second);
    if (it == pair->first->windows.end()) return FALSE;
    Window& w = it->second;
    // An older configure may still arrive after a request; the asked size ends the wait, and so
    // does time, in case the window manager gave another size (a maximize, a constraint).
    constexpr gint64 kResizeSettleUs = 500'000;
    if (w.resize_pending && g_get_monotonic_time() - w.resize_asked_us < kResizeSettleUs) {
      if (event->width == w.width && event->height == w.height) w.resize_pending = false;
    } else {
      w.resize_pending = false;
      w.width = event->width;
      w.height = event->height;
    }
    return FALSE;
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* pair = static_cast<std::pair<Impl*, std::string>*>(data);
    pair->first->windows.erase(pair->second);
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    const std::string uri = webkit_uri_request_get_uri(req);
    const bool ours = uri.rfind(std::string(kOrigin) + "/", 0) == 0 || uri == kOrigin ||
                      (!self->options.dev_url.empty() && origin_of(uri) == self->dev_origin()) ||
                      uri == "about:blank";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !ours) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  static void on_console_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* pair = static_cast<std::pair<Impl*, std::string>*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_object(value)) return;
    JSCValue* level = jsc_value_object_get_property(value, "level");
    JSCValue* text = jsc_value_object_get_property(value, "text");
    char* l = jsc_value_to_string(level);
    char* t = jsc_value_to_string(text);
    std::string line = std::string("[console.") + (l ? l : "log") + "] " + pair->second + ": " + (t ? t : "") + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    g_free(l);
    g_free(t);
    g_object_unref(level);
    g_object_unref(text);
  }

  WebKitWebView* make_view(const std::string& label, bool automation) {
    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    const std::string prelude = "window.__VANTOREL_LABEL__ = " + nlohmann::json(label).dump() + ";\n";
    const std::string script = prelude + kBridgeScript;
    WebKitUserScript* us = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, us);
    webkit_user_script_unref(us);
    webkit_user_content_manager_register_script_message_handler(ucm, "vantorelConsole");
    auto* tag = new std::pair<Impl*, std::string>(this, label);
    g_signal_connect_data(ucm, "script-message-received::vantorelConsole", G_CALLBACK(on_console_message), tag,
                          [](gpointer p, GClosure*) { delete static_cast<std::pair<Impl*, std::string>*>(p); },
                          GConnectFlags(0));

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // The blur effect of the drawing engine relies on canvas filters, which are off by default.
    if (WebKitFeatureList* features = webkit_settings_get_all_features()) {
      for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* f = webkit_feature_list_get(features, i);
        if (std::strcmp(webkit_feature_get_identifier(f), "CanvasFilters") == 0)
          webkit_settings_set_feature_enabled(settings, f, TRUE);
      }
      webkit_feature_list_unref(features);
    }
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                              ucm, "settings", settings, "is-controlled-by-automation",
                                              automation ? TRUE : FALSE, nullptr));
    g_object_unref(ucm);
    g_object_unref(settings);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    return view;
  }

  WebKitWebView* create(const std::string& label, const WindowOptions& o, bool automation = false) {
    if (windows.count(label)) throw std::runtime_error("a window with the label `" + label + "` already exists");
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(win), o.title.c_str());
    gtk_window_set_decorated(GTK_WINDOW(win), o.decorations);
    gtk_window_set_keep_above(GTK_WINDOW(win), o.always_on_top);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(win), o.skip_taskbar);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(win), o.skip_taskbar);
    gtk_window_set_accept_focus(GTK_WINDOW(win), o.focus);
    gtk_window_set_focus_on_map(GTK_WINDOW(win), o.focus);
    gtk_window_set_default_size(GTK_WINDOW(win), static_cast<int>(o.width), static_cast<int>(o.height));
    // Placed once, here: a window left on GTK's centring policy is centred again at every show,
    // with the size it had before, which undoes a later move.
    if (o.center) center_on_primary(GTK_WINDOW(win), static_cast<int>(o.width), static_cast<int>(o.height));
    if (o.x && o.y) gtk_window_move(GTK_WINDOW(win), static_cast<int>(*o.x), static_cast<int>(*o.y));
    WebKitWebView* view = make_view(label, automation);
    // The web process starts with the first load; start it before anything else of the window.
    if (!automation) {
      std::string url = o.url;
      if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        while (!url.empty() && url.front() == '/') url.erase(0, 1);
        url = std::string(kOrigin) + "/" + url;
      }
      webkit_web_view_load_uri(view, url.c_str());
    }
    if (o.transparent) {
      if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(win))) gtk_widget_set_visual(win, visual);
      gtk_widget_set_app_paintable(win, TRUE);
      GdkRGBA clear{0, 0, 0, 0};
      webkit_web_view_set_background_color(view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
    auto* tag = new std::pair<Impl*, std::string>(this, label);
    g_signal_connect(win, "delete-event", G_CALLBACK(on_delete), tag);
    g_signal_connect(win, "configure-event", G_CALLBACK(on_configure), tag);
    g_signal_connect_data(win, "destroy", G_CALLBACK(on_destroy), tag,
                          [](gpointer p, GClosure*) { delete static_cast<std::pair<Impl*, std::string>*>(p); },
                          GConnectFlags(0));
    Window& entry = windows[label] = Window{win, view, false};
    entry.fixed = !o.resizable;
    entry.width = static_cast<int>(o.width);
    entry.height = static_cast<int>(o.height);
    if (o.min_width || o.min_height) entry.min_size = LogicalSize{o.min_width.value_or(0), o.min_height.value_or(0)};
    apply_size_hints(entry);
    gtk_widget_show(GTK_WIDGET(view));
    if (o.visible) gtk_widget_show(win);
    return view;
  }

  static GtkWidget* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const WindowOptions main = self->main_options();
    std::string label = self->windows.count("main") ? "automation-" + std::to_string(++self->automation_windows) : "main";
    WindowOptions o = main;
    o.visible = true;
    WebKitWebView* view = self->create(label, o, true);
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
                       gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(v)));
                     }),
                     nullptr);
    return GTK_WIDGET(view);
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Vantorel");
    webkit_application_info_set_version(info, 2, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
  }

  WindowOptions main_options() const {
    WindowOptions o;
    for (const auto& w : ctx.config.windows) {
      if (w.label != "main") continue;
      o.url = options.dev_url.empty() ? w.url : options.dev_url + "/" + w.url;
      o.title = w.title;
      o.width = w.width;
      o.height = w.height;
      o.min_width = w.min_width;
      o.min_height = w.min_height;
      o.x = w.x;
      o.y = w.y;
      o.center = w.center;
      o.visible = w.visible;
      o.decorations = w.decorations;
      o.transparent = w.transparent;
      o.resizable = w.resizable;
      o.maximizable = w.maximizable;
      o.always_on_top = w.always_on_top;
      o.skip_taskbar = w.skip_taskbar;
      o.focus = w.focus;
      o.shadow = w.shadow;
    }
    return o;
  }
};

GtkShell::GtkShell(const context::AppContext& context, ShellOptions options)
    : impl_(std::make_unique<Impl>(this, context, std::move(options))) {
  impl_->ui_thread = std::this_thread::get_id();
  const std::string data_dir = std::string(g_get_user_data_dir()) + "/" + impl_->options.identifier + "/webdata";
  const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + impl_->options.identifier + "/webcache";
  auto* manager = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(), "base-cache-directory",
                                                  cache_dir.c_str(), nullptr);
  impl_->web_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // Never registered as local: that would break every module script and fetch on the origin.
  webkit_web_context_register_uri_scheme(impl_->web_context, "app", &Impl::on_scheme_request, impl_.get(), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(impl_->web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  if (impl_->options.automation) {
    webkit_web_context_set_automation_allowed(impl_->web_context, TRUE);
    g_signal_connect(impl_->web_context, "automation-started", G_CALLBACK(&Impl::on_automation_started), impl_.get());
  }
}

GtkShell::~GtkShell() {
  for (auto& [label, w] : impl_->windows) {
    g_signal_handlers_disconnect_matched(w.window, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(&Impl::on_destroy), nullptr);
  }
  impl_->windows.clear();
  if (impl_->web_context) g_object_unref(impl_->web_context);
}

void GtkShell::set_command_sink(CommandSink app_commands, CommandSink plugin_commands, PluginGate gate) {
  impl_->app_commands = std::move(app_commands);
  impl_->plugin_commands = std::move(plugin_commands);
  impl_->gate = std::move(gate);
}

void GtkShell::create_configured_windows() {
  if (impl_->options.automation || impl_->windows_created) return;
  impl_->windows_created = true;
  for (const auto& w : impl_->ctx.config.windows) {
    if (!w.create || w.label != "main") continue;
    impl_->create("main", impl_->main_options());
  }
}

int GtkShell::run(const std::function<void()>& ready) {
  create_configured_windows();
  if (ready) ready();
  gtk_main();
  impl_->loop_done.store(true);
  return impl_->exit_code;
}

void GtkShell::run_on_ui(const std::function<void()>& fn) {
  if (std::this_thread::get_id() == impl_->ui_thread) {
    fn();
    return;
  }
  if (impl_->loop_done.load()) throw std::runtime_error("the application is exiting");
  struct Call {
    std::function<void()> fn;
    std::promise<void> done;
  };
  auto call = std::make_shared<Call>();
  call->fn = fn;
  auto finished = call->done.get_future();
  post_to_ui([call] {
    try {
      call->fn();
      call->done.set_value();
    } catch (...) {
      call->done.set_exception(std::current_exception());
    }
  });
  while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (impl_->loop_done.load()) throw std::runtime_error("the application is exiting");
  }
  finished.get();
}

void GtkShell::post_to_ui(std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

GtkWindow* GtkShell::native_window(const std::string& label) {
  auto it = impl_->windows.find(label);
  return it == impl_->windows.end() ? nullptr : GTK_WINDOW(it->second.window);
}

WebKitWebView* GtkShell::native_view(const std::string& label) {
  auto it = impl_->windows.find(label);
  return it == impl_->windows.end() ? nullptr : it->second.view;
}

bool GtkShell::exists(const std::string& label) {
  bool found = false;
  run_on_ui([&] { found = impl_->windows.count(label) != 0; });
  return found;
}

void GtkShell::create_window(const std::string& label, const WindowOptions& options) {
  run_on_ui([&] { impl_->create(label, options); });
}

#define VANTOREL_UI_OP(name, body) \
  void GtkShell::name(const std::string& label) { run_on_ui([&] { GtkWindow* w = impl_->gtk_window(label); body; }); }

VANTOREL_UI_OP(show, gtk_widget_show(GTK_WIDGET(w)))
VANTOREL_UI_OP(hide, gtk_widget_hide(GTK_WIDGET(w)))
VANTOREL_UI_OP(close, gtk_window_close(w))
VANTOREL_UI_OP(set_focus, gtk_window_present(w))
VANTOREL_UI_OP(maximize, gtk_window_maximize(w))
VANTOREL_UI_OP(unmaximize, gtk_window_unmaximize(w))
VANTOREL_UI_OP(minimize, gtk_window_iconify(w))
#undef VANTOREL_UI_OP

void GtkShell::center(const std::string& label) {
  run_on_ui([&] {
    auto& entry = impl_->get(label);
    center_on_primary(GTK_WINDOW(entry.window), entry.width, entry.height);
  });
}

bool GtkShell::is_maximized(const std::string& label) {
  bool v = false;
  run_on_ui([&] { v = gtk_window_is_maximized(impl_->gtk_window(label)); });
  return v;
}

bool GtkShell::is_visible(const std::string& label) {
  bool v = false;
  run_on_ui([&] { v = gtk_widget_get_visible(GTK_WIDGET(impl_->gtk_window(label))); });
  return v;
}

void GtkShell::set_size(const std::string& label, LogicalSize size) {
  run_on_ui([&] {
    auto& entry = impl_->get(label);
    GtkWindow* w = GTK_WINDOW(entry.window);
    entry.width = static_cast<int>(size.width);
    entry.height = static_cast<int>(size.height);
    entry.resize_pending = true;
    entry.resize_asked_us = g_get_monotonic_time();
    if (entry.fixed) impl_->apply_size_hints(entry);
    gtk_window_set_default_size(w, entry.width, entry.height);
    gtk_window_resize(w, entry.width, entry.height);
  });
}

void GtkShell::set_min_size(const std::string& label, std::optional<LogicalSize> size) {
  run_on_ui([&] {
    auto& entry = impl_->get(label);
    entry.min_size = size;
    impl_->apply_size_hints(entry);
  });
}

void GtkShell::set_position(const std::string& label, LogicalPosition p) {
  run_on_ui([&] { gtk_window_move(impl_->gtk_window(label), static_cast<int>(p.x), static_cast<int>(p.y)); });
}

LogicalSize GtkShell::inner_size(const std::string& label) {
  LogicalSize s;
  run_on_ui([&] {
    int w = 0, h = 0;
    gtk_window_get_size(impl_->gtk_window(label), &w, &h);
    s = {static_cast<double>(w), static_cast<double>(h)};
  });
  return s;
}

LogicalPosition GtkShell::outer_position(const std::string& label) {
  LogicalPosition p;
  run_on_ui([&] {
    int x = 0, y = 0;
    gtk_window_get_position(impl_->gtk_window(label), &x, &y);
    p = {static_cast<double>(x), static_cast<double>(y)};
  });
  return p;
}

double GtkShell::scale_factor(const std::string& label) {
  double s = 1.0;
  run_on_ui([&] { s = gtk_widget_get_scale_factor(GTK_WIDGET(impl_->gtk_window(label))); });
  return s;
}

void GtkShell::set_decorations(const std::string& label, bool on) {
  run_on_ui([&] { gtk_window_set_decorated(impl_->gtk_window(label), on); });
}
void GtkShell::set_always_on_top(const std::string& label, bool on) {
  run_on_ui([&] { gtk_window_set_keep_above(impl_->gtk_window(label), on); });
}
void GtkShell::set_resizable(const std::string& label, bool on) {
  run_on_ui([&] {
    auto& entry = impl_->get(label);
    if (entry.fixed == !on) return;
    entry.fixed = !on;
    impl_->apply_size_hints(entry);
  });
}
void GtkShell::start_dragging(const std::string& label) {
  run_on_ui([&] {
    GtkWindow* win = impl_->gtk_window(label);
    // The press reached the page through IPC, so its event is gone: start from where the
    // pointer is now, with the primary button.
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(win)));
    gint x = 0, y = 0;
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
    gtk_window_begin_move_drag(win, 1, x, y, GDK_CURRENT_TIME);
  });
}
void GtkShell::set_skip_taskbar(const std::string& label, bool on) {
  run_on_ui([&] {
    gtk_window_set_skip_taskbar_hint(impl_->gtk_window(label), on);
    gtk_window_set_skip_pager_hint(impl_->gtk_window(label), on);
  });
}
void GtkShell::set_ignore_cursor_events(const std::string& label, bool on) {
  run_on_ui([&] {
    GtkWidget* w = GTK_WIDGET(impl_->gtk_window(label));
    if (on) {
      cairo_region_t* empty = cairo_region_create();
      gtk_widget_input_shape_combine_region(w, empty);
      cairo_region_destroy(empty);
    } else {
      gtk_widget_input_shape_combine_region(w, nullptr);
    }
  });
}

void GtkShell::set_excluded_from_capture(const std::string& label, bool excluded) {
  run_on_ui([&] { impl_->get(label).excluded_from_capture = excluded; });
}

std::function<void()> GtkShell::withdraw_excluded(const ScreenRect& area) {
  // Long enough for the windows below to repaint what the withdrawn ones covered.
  constexpr auto kRepaintSettle = std::chrono::milliseconds(50);
  std::vector<GdkWindow*> withdrawn;
  try {
    run_on_ui([&] {
      for (auto& [label, w] : impl_->windows) {
        if (!w.excluded_from_capture || !gtk_widget_get_visible(w.window)) continue;
        GdkWindow* gdk = gtk_widget_get_window(w.window);
        if (gdk == nullptr || !gdk_window_is_viewable(gdk)) continue;
        GdkRectangle frame;
        gdk_window_get_frame_extents(gdk, &frame);
        const int scale = gdk_window_get_scale_factor(gdk);
        const ScreenRect on_screen{frame.x * scale, frame.y * scale, static_cast<std::uint32_t>(frame.width * scale),
                                   static_cast<std::uint32_t>(frame.height * scale)};
        if (intersect(on_screen, area).width == 0) continue;
        g_object_ref(gdk);
        gdk_window_hide(gdk);
        withdrawn.push_back(gdk);
      }
      if (!withdrawn.empty()) gdk_display_sync(gdk_display_get_default());
    });
  } catch (const std::exception&) {
    return {};  // the loop has ended: no window is on the screen any more
  }
  if (withdrawn.empty()) return {};
  std::this_thread::sleep_for(kRepaintSettle);
  // Waited for, so that a capture answers only once its windows are back.
  return [this, withdrawn] {
    try {
      run_on_ui([&] {
        for (GdkWindow* gdk : withdrawn) {
          gdk_window_show_unraised(gdk);
          g_object_unref(gdk);
        }
      });
    } catch (const std::exception&) {
    }
  };
}

bool GtkShell::excluded_from_capture(const std::string& label) {
  bool v = false;
  run_on_ui([&] { v = impl_->get(label).excluded_from_capture; });
  return v;
}

void GtkShell::eval(const std::string& label, const std::string& script) {
  run_on_ui([&] {
    webkit_web_view_evaluate_javascript(impl_->get(label).view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

void GtkShell::emit(const std::string& event, const nlohmann::json& payload) {
  post_to_ui([this, event, payload] {
    for (auto& [label, w] : impl_->windows) impl_->deliver(w.view, event, payload, std::nullopt);
  });
}

void GtkShell::emit_to(const std::string& label, const std::string& event, const nlohmann::json& payload) {
  post_to_ui([this, label, event, payload] {
    auto it = impl_->windows.find(label);
    if (it != impl_->windows.end()) impl_->deliver(it->second.view, event, payload, label);
  });
}

ListenerId GtkShell::listen(const std::string& event, std::function<void(const nlohmann::json&)> handler) {
  std::lock_guard lock(impl_->listeners_mutex);
  const ListenerId id = impl_->next_listener++;
  impl_->listeners[id] = {event, std::move(handler)};
  return id;
}

void GtkShell::unlisten(ListenerId id) {
  std::lock_guard lock(impl_->listeners_mutex);
  impl_->listeners.erase(id);
}

void GtkShell::on_close_requested(const std::string& label, std::function<bool()> handler) {
  run_on_ui([&] { impl_->close_handlers[label] = std::move(handler); });
}

void GtkShell::exit(int code) {
  post_to_ui([this, code] {
    impl_->exit_code = code;
    // Views go first so that their web processes are not left busy when the loop ends.
    std::vector<GtkWidget*> toplevels;
    for (auto& [label, w] : impl_->windows) toplevels.push_back(w.window);
    for (GtkWidget* w : toplevels) gtk_widget_destroy(w);
    gtk_main_quit();
  });
}

}  // namespace vantorel::platform
