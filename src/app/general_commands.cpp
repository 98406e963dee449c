#include "src/app/general_commands.h"

#include "src/core/vocabulary.h"

#include <algorithm>

#include "src/app/launch_actions.h"
#include "src/core/log.h"

namespace vantorel {

namespace {
const std::string kMain{kMainWindow};
}  // namespace

namespace {

template <typename F>
void ignore_failure(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    write_log("WARN", std::string("[command] a window operation failed and was ignored: ") + e.what());
  }
}

// Answers the size the window was asked to take, or null when it was left to the window manager
// (no work area known, or the resize failed): the page waits for its own viewport to reach that
// size before it shows what was laid out for it.
//
// Under a window manager the window is maximised rather than given the work area's geometry: it
// can then be restored, and it never asks for a monitor-sized geometry, which a window manager
// may take for full screen where no panel narrows the work area.
nlohmann::ordered_json maximize_to_work_area(AppServices& app, platform::WorkAreaQuery& query) {
  auto& w = app.windows;
  if (!w.exists(kMain)) return nullptr;
  std::optional<platform::WorkArea> area;
  ignore_failure([&] { area = query.work_area_of(kMain); });
  if (!area) {
    ignore_failure([&] { w.maximize(kMain); });
    return nullptr;
  }
  const platform::LogicalSize size{std::max(area->width, 0.0), std::max(area->height, 0.0)};
  bool maximizes = false;
  ignore_failure([&] { maximizes = query.window_manager_maximizes(); });
  // Each step is tried even when the one before failed.
  ignore_failure([&] { w.unmaximize(kMain); });
  bool full_screen_rule = false;
  ignore_failure([&] { full_screen_rule = query.monitor_size_means_full_screen(); });
  if (maximizes && !full_screen_rule) {
    // The work area's geometry as well, so that the window fills it even where the maximise is
    // not taken.
    ignore_failure([&] { w.set_position(kMain, {area->x, area->y}); });
    ignore_failure([&] { w.set_size(kMain, size); });
  }
  if (maximizes) {
    // Where a monitor-sized window is taken for full screen, no geometry of its own on the way:
    // a resize that reaches the window manager after the maximise would undo it.
    bool maximized = false;
    ignore_failure([&] {
      w.maximize(kMain);
      maximized = true;
    });
    if (!maximized) return nullptr;
    return {{"width", size.width}, {"height", size.height}};
  }
  ignore_failure([&] { w.set_position(kMain, {area->x, area->y}); });
  bool sized = false;
  ignore_failure([&] {
    w.set_size(kMain, size);
    sized = true;
  });
  if (!sized) return nullptr;
  return {{"width", size.width}, {"height", size.height}};
}

}  // namespace

std::string file_uri(const std::filesystem::path& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : path.string()) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void show_in_folder(platform::Desktop& desktop, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) throw CommandError("Path not found: " + path);
  const fs::path canonical = fs::canonical(path, ec);
  if (ec) throw CommandError(ec.message());
  if (desktop.show_items(file_uri(canonical))) return;
  // No file manager on the bus: open the folder itself. The path is one argument of its own, so
  // nothing in it is ever read by a shell.
  const fs::path folder = canonical.has_relative_path() ? canonical.parent_path() : canonical;
  try {
    desktop.spawn({"xdg-open", folder.string()});
  } catch (const std::exception& e) {
    throw CommandError(e.what());
  }
}

void register_general_commands(CommandRegistry& r, GeneralServices& s) {
  using M = CommandMode;
  r.add({"greet", M::Sync, [](CommandContext& ctx) -> nlohmann::ordered_json {
           const auto name = ctx.args.required<std::string>("name");
           return "Hello, " + name + "! You've been greeted from C++!";
         }});
  r.add({"trigger_annotation_region_capture", M::Sync, [](CommandContext& ctx) -> nlohmann::ordered_json {
           ignore_failure([&] { ctx.app.windows.emit(std::string(events::kTriggerAnnotationRegionCapture), nullptr); });
           return nullptr;
         }});
  r.add({"show_in_folder", M::Async, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
           show_in_folder(s.desktop, ctx.args.required_path("path"));
           return nullptr;
         }});
  r.add({"print_webview", M::Async, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
           if (!ctx.app.windows.exists(kMain)) throw CommandError("Main webview window not found");
           try {
             s.printer.print_page(kMain);
           } catch (const std::exception& e) {
             throw CommandError(std::string("Print eval failed: ") + e.what());
           }
           return nullptr;
         }});
  r.add({"set_autostart", M::Sync, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
           const bool enable = ctx.args.required<bool>("enable");
           try {
             enable ? s.autostart.enable() : s.autostart.disable();
           } catch (const std::exception& e) {
             throw CommandError(e.what());
           }
           return nullptr;
         }});
  r.add({"is_autostart_enabled", M::Sync, [&s](CommandContext&) -> nlohmann::ordered_json {
           try {
             return s.autostart.is_enabled();
           } catch (const std::exception& e) {
             throw CommandError(e.what());
           }
         }});
  r.add({"maximize_to_work_area", M::Async,
         [&s](CommandContext& ctx) -> nlohmann::ordered_json { return maximize_to_work_area(ctx.app, s.work_area); }});
  r.add({"reset_window_state", M::Sync, [](CommandContext& ctx) -> nlohmann::ordered_json {
           auto& w = ctx.app.windows;
           if (w.exists(kMain)) ignore_failure([&] { w.set_always_on_top(kMain, false); });
           return nullptr;
         }});
  for (const auto& [name, level] : {std::pair{"frontend_log_info", "INFO"}, std::pair{"frontend_log_warn", "WARN"},
                                    std::pair{"frontend_log_error", "ERROR"}}) {
    r.add({name, M::Sync, [level = std::string(level)](CommandContext& ctx) -> nlohmann::ordered_json {
             write_log(level, ctx.args.required<std::string>("message"));
             return nullptr;
           }});
  }
  r.add({"frontend_log_debug", M::Sync, [](CommandContext& ctx) -> nlohmann::ordered_json {
           const auto message = ctx.args.required<std::string>("message");
           if (verbose_logging()) write_log("DEBUG", message);
           return nullptr;
         }});
  r.add({"dispatch_pending_taskbar_action", M::Sync, [](CommandContext& ctx) -> nlohmann::ordered_json {
           // Taken out under the lock; the action itself runs without it.
           if (auto id = ctx.app.pending_action.take()) dispatch_action(ctx.app.windows, *id);
           return nullptr;
         }});
  r.add({"set_window_display_affinity", M::Async, [](CommandContext& ctx) -> nlohmann::ordered_json {
           const bool enabled = ctx.args.required<bool>("enabled");
           ignore_failure([&] { ctx.app.windows.set_excluded_from_capture(ctx.request.window_label, enabled); });
           return nullptr;
         }});
  r.add({"set_all_controls_visibility_in_capture", M::Async, [](CommandContext& ctx) -> nlohmann::ordered_json {
           const bool hidden = ctx.args.required<bool>("hidden");
           auto& w = ctx.app.windows;
           for (std::string_view name : kCaptureControlWindows) {
             const std::string label(name);
             if (w.exists(label)) ignore_failure([&] { w.set_excluded_from_capture(label, hidden); });
           }
           return nullptr;
         }});
}

}  // namespace vantorel
