#include "src/annotation/annotation_windows.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "src/core/log.h"
#include "src/core/quietly.h"
#include "src/core/vocabulary.h"
#include "src/core/window_scale.h"

namespace vantorel::annotation {

namespace {

const std::string kOverlay{kAnnotationOverlayWindow};
const std::string kSidebar{kAnnotationSidebarWindow};
const std::string kMain{kMainWindow};

// Logical size of the tool bar and its gap to the rectangle, before the primary monitor's factor.
constexpr double kBarWidth = 548;
constexpr double kBarHeight = 62;
constexpr double kBarGap = 6;

// The window functions each page defines for the other one; nothing else can be called.
constexpr std::array<std::string_view, 7> kOverlayFunctions{"setTool",           "clearTool",      "updatePenAnchor",
                                                            "openShapeMenu",     "closeShapeMenu", "showSidebarTooltip",
                                                            "hideSidebarTooltip"};
constexpr std::array<std::string_view, 2> kSidebarFunctions{"__sidebarSyncTool", "__sidebarShapeMenuSync"};
// Only the annotation pages themselves and the main window drive the annotation pages.
constexpr std::array<std::string_view, 3> kCallers{kAnnotationOverlayWindow, kAnnotationSidebarWindow, kMainWindow};

// Whether the overlay takes mouse input: swapped atomically, so that repeated requests for the
// same state change nothing.
std::atomic<bool> annotation_interactive{false};

std::int32_t saturate_i32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool exists(platform::WindowHost& w, const std::string& label) {
  try {
    return w.exists(label);
  } catch (const std::exception& e) {
    write_log("WARN", "[capture.annotation] " + label + " could not be looked up: " + e.what());
    return false;
  }
}

// X11 has no per-window lock of the stacking order: the shell puts the tool bar back above the
// overlay whenever the window manager stacks the overlay over it (a click raises a window).
void keep_bar_above(platform::WindowHost& w) {
  if (exists(w, kSidebar) && exists(w, kOverlay)) quietly([&] { w.keep_above(kSidebar, kOverlay); });
}

// The overlay's page joins the tool bar's web process: its show starts no second process, and
// the scripts are already there. The launcher's own process is left out, so that closing screen
// annotation ends the process and gives back everything the drawing took.
platform::WindowOptions overlay_window(platform::WindowOptions::Floating f) {
  auto o = platform::WindowOptions::floating(std::move(f));
  o.shares_process_with = kSidebar;
  return o;
}

void clear_background(platform::WindowHost& w, const std::string& label) {
  // The shell keeps one background for the window and its web view, so one call clears both.
  quietly([&] { w.set_background_color(label, 0, 0, 0, 0); });
}

nlohmann::ordered_json show_annotation_overlay(CommandContext& ctx,
                                               const std::function<std::vector<platform::ScreenMonitor>()>& monitors) {
  const auto x = ctx.args.required<std::int32_t>("x");
  const auto y = ctx.args.required<std::int32_t>("y");
  const auto width = ctx.args.required<std::uint32_t>("width");
  const auto height = ctx.args.required<std::uint32_t>("height");
  auto& w = ctx.app.windows;
  annotation_interactive.store(false);
  const platform::PhysicalRect rect{x, y, width, height};
  if (exists(w, kOverlay)) {
    // Its drawing stays; it only moves and goes back to letting clicks through.
    quietly([&] { w.set_ignore_cursor_events(kOverlay, true); });
    quietly([&] { w.place_topmost(kOverlay, rect); });
    quietly([&] { w.show(kOverlay); });
    keep_bar_above(w);
    return nullptr;
  }
  const std::string url = "annotation-overlay.html?x=" + std::to_string(x) + "&y=" + std::to_string(y) +
                          "&w=" + std::to_string(width) + "&h=" + std::to_string(height);
  try {
    // The overlay never takes the keyboard from the application below, also when clicked.
    w.create_window(kOverlay, overlay_window({.url = url, .title = kOverlay, .transparent = true}));
  } catch (const std::exception& e) {
    const std::string text = std::string("Failed to build annotation-overlay: ") + e.what();
    write_log("ERROR", text);
    throw CommandError(text);
  }
  clear_background(w, kOverlay);
  // Nothing is drawn yet: where no compositor blends the window, none of it shows (its transparent
  // pixels would be black) until the page reports what it draws. An overlay over a whole monitor
  // holds the pointer from the moment it takes input, before that first report: a stroke begun
  // earlier went through to the window below, and a full-screen window clicked there rises above
  // the overlay and every stroke after it. A recording's overlay covers only its region and is
  // made interactive (the pen is picked at once) before a busy machine has loaded its page: it
  // holds nothing until the page asks, or it would take the recorder bar's presses.
  std::vector<platform::ScreenMonitor> screens;
  quietly([&] { screens = monitors ? monitors() : std::vector<platform::ScreenMonitor>{}; });
  const bool whole_monitor = covers_a_monitor(x, y, width, height, screens);
  quietly([&] { w.set_content_shape(kOverlay, std::vector<platform::LogicalRect>{}, whole_monitor); });
  // Parked off-screen while the web view settles, so that its first frames never show.
  const double s = scale_of(w, kOverlay);
  quietly([&] { w.set_position(kOverlay, {-32000 / s, -32000 / s}); });
  quietly([&] { w.set_size(kOverlay, {std::max<double>(1, width) / s, std::max<double>(1, height) / s}); });
  quietly([&] { w.set_ignore_cursor_events(kOverlay, true); });
  quietly([&] { w.show(kOverlay); });
  // The input shape is switched through once while nobody can see the window; it ends
  // click-through, and the tool bar waits for this before it makes the overlay interactive.
  for (const bool ignore : {false, true, false, true}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    quietly([&] { w.set_ignore_cursor_events(kOverlay, ignore); });
  }
  quietly([&] { w.place_topmost(kOverlay, rect); });
  keep_bar_above(w);
  write_log("INFO", "Created annotation-overlay window at " + std::to_string(x) + "," + std::to_string(y) + " " +
                        std::to_string(width) + "x" + std::to_string(height));
  return nullptr;
}

nlohmann::ordered_json show_annotation_sidebar(CommandContext& ctx, const std::function<double()>& primary_scale,
                                               const std::function<std::optional<std::int64_t>()>& screen_bottom) {
  const auto rx = ctx.args.required<std::int32_t>("regionX");
  const auto ry = ctx.args.required<std::int32_t>("regionY");
  const auto rw = ctx.args.required<std::uint32_t>("regionW");
  const auto rh = ctx.args.required<std::uint32_t>("regionH");
  auto& w = ctx.app.windows;
  if (exists(w, kSidebar)) {
    // A hidden bar comes back where it was; the rectangle is not looked at.
    quietly([&] { w.show(kSidebar); });
    quietly([&] { w.set_focus(kSidebar); });
    return nullptr;
  }
  double k = 1.0;
  quietly([&] { k = primary_scale ? primary_scale() : 1.0; });
  if (!(k > 0)) k = 1.0;
  std::optional<std::int64_t> bottom;
  quietly([&] { bottom = screen_bottom ? screen_bottom() : std::nullopt; });
  const SidebarPlacement p = place_sidebar(rx, ry, rw, rh, k, bottom);
  const std::string url = "annotation-sidebar.html?rx=" + std::to_string(rx) + "&ry=" + std::to_string(ry) +
                          "&rw=" + std::to_string(rw) + "&rh=" + std::to_string(rh) + "&openDirection=" + p.direction;
  try {
    // Escape and Z are the tool bar's keys, and X11 gives focus only to windows that accept it.
    w.create_window(kSidebar, platform::WindowOptions::floating(
                                  {.url = url, .title = kSidebar, .transparent = true, .takes_keys = true}));
  } catch (const std::exception& e) {
    throw CommandError(e.what());
  }
  clear_background(w, kSidebar);
  const double s = scale_of(w, kSidebar);
  quietly([&] { w.set_position(kSidebar, {p.x / s, p.y / s}); });
  quietly([&] { w.set_size(kSidebar, {p.width / s, p.height / s}); });
  quietly([&] { w.show(kSidebar); });
  quietly([&] { w.set_focus(kSidebar); });
  quietly([&] { w.raise(kSidebar); });
  return nullptr;
}

nlohmann::ordered_json set_annotation_interactive(CommandContext& ctx) {
  const bool interactive = ctx.args.required<bool>("interactive");
  if (annotation_interactive.exchange(interactive) == interactive) return nullptr;
  write_log("INFO", std::string("annotation interactive=") + (interactive ? "true" : "false"));
  auto& w = ctx.app.windows;
  if (exists(w, kOverlay)) quietly([&] { w.set_ignore_cursor_events(kOverlay, !interactive); });
  if (interactive && exists(w, kSidebar)) quietly([&] { w.raise(kSidebar); });
  return nullptr;
}

nlohmann::ordered_json call_annotation_page(CommandContext& ctx, const std::string& command, AnnotationTarget target) {
  const auto name = ctx.args.required<std::string>("name");
  const auto args = ctx.args.required_with("args", [](const nlohmann::json& v) {
    if (!v.is_array()) throw ArgMismatch("invalid type: " + json_kind_text(v) + ", expected a sequence");
    return v;
  });
  const std::string& caller = ctx.request.window_label;
  if (std::find(kCallers.begin(), kCallers.end(), caller) == kCallers.end()) {
    write_log("WARN", "[capture.annotation] " + command + " refused for window '" + caller + "'");
    throw CommandError(command + " is not allowed from window '" + caller + "'");
  }
  // The calls carry a tool's name and a few small records; anything larger is no call of ours,
  // and would cost both processes many times its size on the way.
  const std::size_t size = args.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace).size();
  if (size > kMaxAnnotationArgsBytes)
    throw CommandError(command + ": the arguments are larger than " + std::to_string(kMaxAnnotationArgsBytes / 1024) +
                       " KiB");
  const auto script = annotation_call_script(target, name, args);
  if (!script) throw CommandError(command + ": unknown function or arguments not a list: " + name);
  const std::string& label = target == AnnotationTarget::Overlay ? kOverlay : kSidebar;
  auto& w = ctx.app.windows;
  if (!exists(w, label)) return nullptr;
  try {
    w.eval(label, *script);
  } catch (const platform::WindowNotFound&) {
    // Closed meanwhile: the same as no window.
  } catch (const std::exception& e) {
    throw CommandError(e.what());
  }
  return nullptr;
}

// What an annotation page draws, [x, y, width, height] in its CSS pixels: the overlay's strokes
// and controls, the tool bar's pill. Where nothing composites, the caller's window is cut down to
// them so the desktop shows around them. The overlay holds the pointer meanwhile, so that it still
// takes strokes started beside what it has drawn.
nlohmann::ordered_json set_annotation_window_shape(CommandContext& ctx) {
  const std::string& label = ctx.request.window_label;
  if (label != kOverlay && label != kSidebar)
    throw CommandError("set_annotation_window_shape is for the annotation windows only");
  const auto rects = ctx.args.required_with("rects", [](const nlohmann::json& v) {
    std::optional<std::vector<platform::LogicalRect>> out;
    if (v.is_null()) return out;
    if (!v.is_array()) throw ArgMismatch("invalid type: " + json_kind_text(v) + ", expected a sequence or null");
    // Beyond this the page is not describing strokes: the whole window is shown instead.
    constexpr std::size_t kMostRects = 20000;
    if (v.size() > kMostRects) return out;
    out.emplace();
    out->reserve(v.size());
    for (const auto& r : v) {
      if (!r.is_array() || r.size() != 4) throw ArgMismatch("each rectangle is [x, y, width, height]");
      platform::LogicalRect lr;
      double* fields[] = {&lr.x, &lr.y, &lr.width, &lr.height};
      for (std::size_t i = 0; i < 4; ++i) {
        if (!r[i].is_number()) throw ArgMismatch("each rectangle is [x, y, width, height]");
        *fields[i] = r[i].get<double>();
      }
      if (lr.width > 0 && lr.height > 0) out->push_back(lr);
    }
    return out;
  });
  auto& w = ctx.app.windows;
  bool shaped = false;
  // A recording's overlay covers only its region, beside the recorder's own bar: holding the
  // pointer there would take the bar's presses, so the page asks for the hold only when it covers
  // the whole screen.
  const bool hold = label == kOverlay && ctx.args.optional<bool>("holdPointer").value_or(false);
  if (exists(w, label)) quietly([&] { shaped = w.set_content_shape(label, rects, hold); });
  nlohmann::ordered_json out;
  out["shaped"] = shaped;
  return out;
}

nlohmann::ordered_json hide(CommandContext& ctx, const std::string& label) {
  auto& w = ctx.app.windows;
  if (exists(w, label)) quietly([&] { w.hide(label); });
  return nullptr;
}

nlohmann::ordered_json cleanup_annotations(CommandContext& ctx) {
  annotation_interactive.store(false);
  auto& w = ctx.app.windows;
  for (const auto* label : {&kOverlay, &kSidebar})
    if (exists(w, *label)) quietly([&] { w.destroy(*label); });
  try {
    w.emit_to(kMain, std::string(events::kScreenAnnotationClosed), nullptr);
  } catch (const std::exception&) {
    // Nobody to tell: the windows are closed all the same.
  }
  return nullptr;
}

}  // namespace

SidebarPlacement place_sidebar(std::int32_t region_x, std::int32_t region_y, std::uint32_t region_w,
                               std::uint32_t region_h, double scale, std::optional<std::int64_t> screen_bottom) {
  const auto scaled = [scale](double v) { return saturate_i32(std::llround(v * scale)); };
  SidebarPlacement p;
  p.width = scaled(kBarWidth);
  p.height = scaled(kBarHeight);
  const std::int32_t gap = scaled(kBarGap);
  // Centred on the rectangle, never left of the desktop's origin; 64 bits so nothing wraps.
  const std::int64_t centred = std::int64_t{region_x} + region_w / 2 - p.width / 2;
  p.x = saturate_i32(std::max<std::int64_t>(0, centred));
  const std::int64_t above = std::int64_t{region_y} - p.height - gap;
  const std::int64_t below = std::int64_t{region_y} + region_h + gap;
  if (above >= 0) {
    p.y = saturate_i32(above);
    p.direction = "down";
  } else if (screen_bottom && below + p.height <= *screen_bottom) {
    p.y = saturate_i32(below);
    p.direction = "up";
  } else {
    p.y = saturate_i32(std::max(std::int64_t{region_y} + gap, std::int64_t{region_y} + region_h - p.height - gap));
    p.direction = "up";
  }
  return p;
}

std::optional<std::string> annotation_call_script(AnnotationTarget target, const std::string& name,
                                                  const nlohmann::json& args) {
  const bool overlay = target == AnnotationTarget::Overlay;
  const auto known = [&](const auto& table) { return std::find(table.begin(), table.end(), name) != table.end(); };
  if (!(overlay ? known(kOverlayFunctions) : known(kSidebarFunctions)) || !args.is_array()) return std::nullopt;
  // ASCII-only JSON: a valid JavaScript literal in any engine, whatever the text holds.
  const std::string n = nlohmann::json(name).dump(-1, ' ', true);
  const std::string a = args.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  if (!overlay)
    return "(function(n,a){var f=window[n];if(typeof f==='function')f.apply(null,a);})(" + n + "," + a + ");";
  // Calls that arrive before the page has defined its functions wait, the latest one per name.
  return "(function(n,a){var f=window[n];if(typeof f==='function'){f.apply(null,a);return;}"
         "var q=Array.isArray(window.__annotationQueue)?window.__annotationQueue:[];"
         "q=q.filter(function(e){return e[0]!==n;});q.push([n,a]);window.__annotationQueue=q;})(" +
         n + "," + a + ");";
}

bool covers_a_monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                      const std::vector<platform::ScreenMonitor>& monitors) {
  const std::int64_t right = std::int64_t{x} + width, bottom = std::int64_t{y} + height;
  return std::any_of(monitors.begin(), monitors.end(), [&](const platform::ScreenMonitor& m) {
    return m.width > 0 && m.height > 0 && x <= m.x && y <= m.y && right >= std::int64_t{m.x} + m.width &&
           bottom >= std::int64_t{m.y} + m.height;
  });
}

void register_annotation_window_commands(CommandRegistry& r, std::function<double()> primary_scale,
                                         std::function<std::optional<std::int64_t>()> screen_bottom,
                                         std::function<std::vector<platform::ScreenMonitor>()> monitors) {
  using M = CommandMode;
  r.add({"show_annotation_overlay", M::Async,
         [monitors = std::move(monitors)](CommandContext& ctx) { return show_annotation_overlay(ctx, monitors); }});
  r.add({"hide_annotation_overlay", M::Async, [](CommandContext& ctx) { return hide(ctx, kOverlay); }});
  r.add({"show_annotation_sidebar", M::Async,
         [scale = std::move(primary_scale), bottom = std::move(screen_bottom)](CommandContext& ctx) {
           return show_annotation_sidebar(ctx, scale, bottom);
         }});
  r.add({"hide_annotation_sidebar", M::Async, [](CommandContext& ctx) { return hide(ctx, kSidebar); }});
  r.add({"set_annotation_interactive", M::Async, set_annotation_interactive});
  r.add({"raise_annotation_controls", M::Async, [](CommandContext& ctx) -> nlohmann::ordered_json {
           auto& w = ctx.app.windows;
           if (exists(w, kSidebar)) quietly([&] { w.raise(kSidebar); });
           return nullptr;
         }});
  r.add({"set_annotation_window_shape", M::Async, set_annotation_window_shape});
  r.add({"eval_annotation_overlay", M::Async, [](CommandContext& ctx) {
           return call_annotation_page(ctx, "eval_annotation_overlay", AnnotationTarget::Overlay);
         }});
  r.add({"eval_annotation_sidebar", M::Async, [](CommandContext& ctx) {
           return call_annotation_page(ctx, "eval_annotation_sidebar", AnnotationTarget::Sidebar);
         }});
  r.add({"cleanup_annotations", M::Async, cleanup_annotations});
}

}  // namespace vantorel::annotation
