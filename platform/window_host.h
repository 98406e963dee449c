#pragma once
// What the back end needs of the windowing shell: windows by label, events, page scripts.
// Every call may come from any thread; implementations run the work on the UI thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantorel::platform {

struct LogicalSize {
  double width = 0;
  double height = 0;
};

// A window size limited to what the monitors can show (`screen`, the size of their union): every
// pixel of a window costs the web process memory, and a page may ask for any size. Nor may it go
// below the window's minimum size (`least`, itself no larger than the screen), so a page cannot
// shrink a window to a sliver. Sizes that are not numbers or below one pixel become the minimum.
inline LogicalSize fit_to_screen(LogicalSize wanted, LogicalSize screen, LogicalSize least = {}) {
  const auto fit = [](double v, double most, double floor) {
    if (!(floor >= 1)) floor = 1;
    if (most >= 1 && floor > most) floor = most;
    if (!(v >= floor)) return floor;
    return most >= 1 && v > most ? most : v;
  };
  return {fit(wanted.width, screen.width, least.width), fit(wanted.height, screen.height, least.height)};
}

// Whether a configure at `seen`, arriving shortly after a window was asked to leave `before` (the
// size X last reported) for another size, is a late answer to an older state rather than a size
// of the window's own: the old size, the old size raised to the minimum hint (`least`) a window
// manager applies late, or a size below that minimum, which neither a window manager nor a person
// gives. Any other size (a person's resize, a maximise that gives a little less) is the window's
// new size and is not fought.
inline bool is_stale_size(LogicalSize seen, LogicalSize before, LogicalSize least = {}) {
  if (seen.width < least.width || seen.height < least.height) return true;
  const auto raised = [](double v, double floor) { return v >= floor ? v : floor; };
  const LogicalSize old_raised{raised(before.width, least.width), raised(before.height, least.height)};
  const auto same = [&seen](LogicalSize s) { return seen.width == s.width && seen.height == s.height; };
  return same(before) || same(old_raised);
}

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

// A rectangle in physical pixels of the virtual desktop.
struct PhysicalRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// How a window is made. Sizes and positions are logical pixels.
struct WindowOptions {
  std::string url;  // page of the embedded assets, e.g. "index.html" or "color-toast.html?x=1"
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height;
  std::optional<double> x, y;
  bool center = false;
  bool visible = true;
  bool decorations = true;
  bool transparent = false;
  bool resizable = true;
  bool maximizable = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool focus = true;
  // Off: no drop shadow from a compositor, and the window is typed as a floating tool window
  // rather than an application's main window.
  bool shadow = true;
  // A window with no page that shows this colour (0xRRGGBB) wherever its shape lets it: no web
  // process, nothing to load or to wake.
  std::optional<std::uint32_t> solid_colour;
  // With a solid colour: its opacity swings slowly, where a compositor can show that.
  bool pulse = false;
  // The label of a window whose web process this window's page joins, when that window exists:
  // no process to start, and the page's files are already in that process's memory. A crash of
  // the process ends both pages.
  std::string shares_process_with;

  // What a floating window is asked for: its page and title, its size, and the two settings in
  // which floating windows differ.
  struct Floating {
    std::string url;
    std::string title;
    double width = 800;
    double height = 600;
    bool transparent = false;
    // Whether X may give the window the keyboard focus.
    bool takes_keys = false;
  };

  // The helper windows' one preset (magnifier, colour toast, media notification, recording border,
  // webcam bubble, annotation windows): built hidden and shown once placed, without frame or
  // shadow, fixed in size, on top and off the task bar.
  static WindowOptions floating(Floating f) {
    WindowOptions o;
    o.url = std::move(f.url);
    o.title = std::move(f.title);
    o.width = f.width;
    o.height = f.height;
    o.visible = false;
    o.decorations = false;
    o.resizable = false;
    o.maximizable = false;
    o.always_on_top = true;
    o.skip_taskbar = true;
    o.focus = f.takes_keys;
    o.shadow = false;
    o.transparent = f.transparent;
    return o;
  }
};

// A rectangle in logical pixels of a window, from its top-left corner.
struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// Raised for operations on a window label that does not exist.
class WindowNotFound : public std::runtime_error {
 public:
  explicit WindowNotFound(const std::string& label) : std::runtime_error("window not found: " + label) {}
};

using ListenerId = std::uint64_t;

// The public calls are fixed here; an implementation supplies the `*_impl` functions. Every call
// on a window checks its label once, here, where the implementation keeps its windows: a label
// that names no window throws WindowNotFound before any `*_impl` runs.
class WindowHost {
 public:
  virtual ~WindowHost() = default;

  bool exists(const std::string& label) {
    bool found = false;
    run_in_window_context([&] { found = exists_impl(label); });
    return found;
  }
  // Throws std::runtime_error with the shell's text when the window cannot be made.
  void create_window(const std::string& label, const WindowOptions& options) { create_window_impl(label, options); }

  void show(const std::string& label) {
    on_window(label, [&] { show_impl(label); });
  }
  void hide(const std::string& label) {
    on_window(label, [&] { hide_impl(label); });
  }
  void close(const std::string& label) {
    on_window(label, [&] { close_impl(label); });
  }
  // Destroys the window without asking its close handler; returns once it is gone and its label
  // is free for a new window.
  void destroy(const std::string& label) {
    on_window(label, [&] { destroy_impl(label); });
  }
  void set_focus(const std::string& label) {
    on_window(label, [&] { set_focus_impl(label); });
  }
  void center(const std::string& label) {
    on_window(label, [&] { center_impl(label); });
  }
  void maximize(const std::string& label) {
    on_window(label, [&] { maximize_impl(label); });
  }
  void unmaximize(const std::string& label) {
    on_window(label, [&] { unmaximize_impl(label); });
  }
  void minimize(const std::string& label) {
    on_window(label, [&] { minimize_impl(label); });
  }
  bool is_maximized(const std::string& label) {
    return on_window(label, [&] { return is_maximized_impl(label); });
  }
  bool is_visible(const std::string& label) {
    return on_window(label, [&] { return is_visible_impl(label); });
  }
  // Waits until a hidden or parked window has left the screen: X reports it, and the window
  // manager's frame around it, unmapped or moved away, and where a compositor draws the screen,
  // it has painted what lay below and any fade or animation of it is over. False when `timeout`
  // ran out first; a window that does not exist counts as gone, so there is no label check, and
  // the wait runs on the caller's thread, never the UI thread.
  bool wait_until_hidden(const std::string& label, std::chrono::milliseconds timeout) {
    return wait_until_hidden_impl(label, timeout);
  }

  // Takes the window off the screen but leaves it mapped: compositing window managers animate a
  // window that is unmapped and one that is mapped, and an animated window lingers in a grab and
  // shows before its page has drawn. Shown while parked, it stays off the screen.
  void park(const std::string& label) {
    on_window(label, [&] { park_impl(label); });
  }
  // Puts a parked window back on the screen at `position`, at once; nothing for one not parked.
  void unpark(const std::string& label, LogicalPosition position) {
    on_window(label, [&] { unpark_impl(label, position); });
  }

  void set_size(const std::string& label, LogicalSize size) {
    on_window(label, [&] { set_size_impl(label, size); });
  }
  void set_min_size(const std::string& label, std::optional<LogicalSize> size) {
    on_window(label, [&] { set_min_size_impl(label, size); });
  }
  void set_position(const std::string& label, LogicalPosition position) {
    on_window(label, [&] { set_position_impl(label, position); });
  }
  LogicalSize inner_size(const std::string& label) {
    return on_window(label, [&] { return inner_size_impl(label); });
  }
  LogicalPosition outer_position(const std::string& label) {
    return on_window(label, [&] { return outer_position_impl(label); });
  }
  double scale_factor(const std::string& label) {
    return on_window(label, [&] { return scale_factor_impl(label); });
  }

  void set_decorations(const std::string& label, bool on) {
    on_window(label, [&] { set_decorations_impl(label, on); });
  }
  void set_always_on_top(const std::string& label, bool on) {
    on_window(label, [&] { set_always_on_top_impl(label, on); });
  }
  // Restacks the window above its siblings without moving it or giving it the keyboard focus;
  // a window already on top is left as it is (nothing is repainted).
  void raise(const std::string& label) {
    on_window(label, [&] { raise_impl(label); });
  }
  void set_resizable(const std::string& label, bool on) {
    on_window(label, [&] { set_resizable_impl(label, on); });
  }
  void set_skip_taskbar(const std::string& label, bool on) {
    on_window(label, [&] { set_skip_taskbar_impl(label, on); });
  }
  // Lets the user move the window with the pointer button that is down now (frameless windows).
  void start_dragging(const std::string& label) {
    on_window(label, [&] { start_dragging_impl(label); });
  }
  void set_ignore_cursor_events(const std::string& label, bool on) {
    on_window(label, [&] { set_ignore_cursor_events_impl(label, on); });
  }
  // What the window shows where its page has not painted (yet); 8-bit channels.
  void set_background_color(const std::string& label, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    on_window(label, [&] { set_background_color_impl(label, r, g, b, a); });
  }

  // Moves and sizes the window so that its visible frame (what the user sees of it, without the
  // window manager's invisible borders) covers `rect` exactly, puts it at the top of the
  // always-on-top band and leaves the keyboard focus where it is.
  void place_topmost(const std::string& label, const PhysicalRect& rect) {
    on_window(label, [&] { place_topmost_impl(label, rect); });
  }
  // Keeps only a band `thickness` pixels wide along the window's edges: the rest is no part of
  // the window, neither drawn nor hit, so what lies below shows through even where no compositor
  // blends transparent windows. 0 gives the window back its whole rectangle.
  void set_frame_shape(const std::string& label, int thickness) {
    on_window(label, [&] { set_frame_shape_impl(label, thickness); });
  }

  // Where no compositor blends transparent windows (their transparent pixels come out black), cuts
  // the window down to `rects`, what it draws, so that the desktop shows everywhere else; while
  // it takes pointer input and `hold_pointer` is set it then holds the pointer, so that presses
  // outside the cut still reach it. std::nullopt gives the window back its whole rectangle. True
  // when the cut is in force.
  bool set_content_shape(const std::string& label, const std::optional<std::vector<LogicalRect>>& rects,
                         bool hold_pointer) {
    return on_window(label, [&] { return set_content_shape_impl(label, rects, hold_pointer); });
  }
  // Puts `label` above `below` now and again whenever the window manager stacks anything else
  // between them, without polling; both windows may be gone later.
  void keep_above(const std::string& label, const std::string& below) {
    on_window(label, [&] { keep_above_impl(label, below); });
  }

  // Kept per window: whether screen captures must leave the window out.
  void set_excluded_from_capture(const std::string& label, bool excluded) {
    on_window(label, [&] { set_excluded_from_capture_impl(label, excluded); });
  }
  bool excluded_from_capture(const std::string& label) {
    return on_window(label, [&] { return excluded_from_capture_impl(label); });
  }

  // Runs a script in the window's page; errors of the script are not reported back.
  void eval(const std::string& label, const std::string& script) {
    on_window(label, [&] { eval_impl(label, script); });
  }

  void emit(const std::string& event, const nlohmann::ordered_json& payload) { emit_impl(event, payload); }
  // A window of that label that is gone by then misses the event: no error.
  void emit_to(const std::string& label, const std::string& event, const nlohmann::ordered_json& payload) {
    emit_to_impl(label, event, payload);
  }

  // Hears events that pages emit (to everyone or to the back end).
  ListenerId listen(const std::string& event, std::function<void(const nlohmann::json&)> handler) {
    return listen_impl(event, std::move(handler));
  }
  void unlisten(ListenerId id) { unlisten_impl(id); }

  // A close request (window manager, Alt+F4) asks the handler first; true keeps the window open.
  // The handler is kept by label: it also serves a window of that label created later.
  void on_close_requested(const std::string& label, std::function<bool()> handler) {
    on_close_requested_impl(label, std::move(handler));
  }

  // Asks the event loop to end with this code.
  void exit(int code) { exit_impl(code); }

 protected:
  // Runs `op` where the implementation's windows may be read and changed (the GTK shell's UI
  // thread) and returns once it has run, passing its exception on.
  virtual void run_in_window_context(const std::function<void()>& op) = 0;

 private:
  // `op` runs in the window context once `label` is known to name a window there.
  template <class Op>
  auto on_window(const std::string& label, Op op) -> decltype(op()) {
    using Result = decltype(op());
    auto checked = [&] {
      if (!exists_impl(label)) throw WindowNotFound(label);
    };
    if constexpr (std::is_void_v<Result>) {
      run_in_window_context([&] {
        checked();
        op();
      });
    } else {
      Result result{};
      run_in_window_context([&] {
        checked();
        result = op();
      });
      return result;
    }
  }

  // Called in the window context.
  virtual bool exists_impl(const std::string& label) = 0;

  // Called in the window context for a label that names a window.
  virtual void show_impl(const std::string& label) = 0;
  virtual void hide_impl(const std::string& label) = 0;
  virtual void close_impl(const std::string& label) = 0;
  virtual void destroy_impl(const std::string& label) = 0;
  virtual void set_focus_impl(const std::string& label) = 0;
  virtual void center_impl(const std::string& label) = 0;
  virtual void maximize_impl(const std::string& label) = 0;
  virtual void unmaximize_impl(const std::string& label) = 0;
  virtual void minimize_impl(const std::string& label) = 0;
  virtual bool is_maximized_impl(const std::string& label) = 0;
  virtual bool is_visible_impl(const std::string& label) = 0;
  virtual bool wait_until_hidden_impl(const std::string& label, std::chrono::milliseconds timeout) = 0;
  virtual void park_impl(const std::string& label) = 0;
  virtual void unpark_impl(const std::string& label, LogicalPosition position) = 0;
  virtual void set_size_impl(const std::string& label, LogicalSize size) = 0;
  virtual void set_min_size_impl(const std::string& label, std::optional<LogicalSize> size) = 0;
  virtual void set_position_impl(const std::string& label, LogicalPosition position) = 0;
  virtual LogicalSize inner_size_impl(const std::string& label) = 0;
  virtual LogicalPosition outer_position_impl(const std::string& label) = 0;
  virtual double scale_factor_impl(const std::string& label) = 0;
  virtual void set_decorations_impl(const std::string& label, bool on) = 0;
  virtual void set_always_on_top_impl(const std::string& label, bool on) = 0;
  virtual void raise_impl(const std::string& label) = 0;
  virtual void set_resizable_impl(const std::string& label, bool on) = 0;
  virtual void set_skip_taskbar_impl(const std::string& label, bool on) = 0;
  virtual void start_dragging_impl(const std::string& label) = 0;
  virtual void set_ignore_cursor_events_impl(const std::string& label, bool on) = 0;
  virtual void set_background_color_impl(const std::string& label, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                         std::uint8_t a) = 0;
  virtual void place_topmost_impl(const std::string& label, const PhysicalRect& rect) = 0;
  virtual void set_frame_shape_impl(const std::string& label, int thickness) = 0;
  virtual bool set_content_shape_impl(const std::string& label, const std::optional<std::vector<LogicalRect>>& rects,
                                      bool hold_pointer) = 0;
  virtual void keep_above_impl(const std::string& label, const std::string& below) = 0;
  virtual void set_excluded_from_capture_impl(const std::string& label, bool excluded) = 0;
  virtual bool excluded_from_capture_impl(const std::string& label) = 0;
  virtual void eval_impl(const std::string& label, const std::string& script) = 0;

  // Called from any thread, outside the window context.
  virtual void create_window_impl(const std::string& label, const WindowOptions& options) = 0;
  virtual void emit_impl(const std::string& event, const nlohmann::ordered_json& payload) = 0;
  virtual void emit_to_impl(const std::string& label, const std::string& event,
                            const nlohmann::ordered_json& payload) = 0;
  virtual ListenerId listen_impl(const std::string& event, std::function<void(const nlohmann::json&)> handler) = 0;
  virtual void unlisten_impl(ListenerId id) = 0;
  virtual void on_close_requested_impl(const std::string& label, std::function<bool()> handler) = 0;
  virtual void exit_impl(int code) = 0;
};

}  // namespace vantorel::platform
