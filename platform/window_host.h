#pragma once
// What the back end needs of the windowing shell: windows by label, events, page scripts.
// Every call may come from any thread; implementations run the work on the UI thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace vantorel::platform {

struct LogicalSize {
  double width = 0;
  double height = 0;
};

// A window size limited to what the monitors can show (`screen`, the size of their union): every
// pixel of a window costs the web process memory, and a page may ask for any size. Sizes that are
// not numbers or below one pixel become one pixel.
inline LogicalSize fit_to_screen(LogicalSize wanted, LogicalSize screen) {
  const auto fit = [](double v, double most) {
    if (!(v >= 1)) return 1.0;
    return most >= 1 && v > most ? most : v;
  };
  return {fit(wanted.width, screen.width), fit(wanted.height, screen.height)};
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
  bool shadow = true;
};

// Raised for operations on a window label that does not exist.
class WindowNotFound : public std::runtime_error {
 public:
  explicit WindowNotFound(const std::string& label) : std::runtime_error("window not found: " + label) {}
};

using ListenerId = std::uint64_t;

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  virtual bool exists(const std::string& label) = 0;
  // Throws std::runtime_error with the shell's text when the window cannot be made.
  virtual void create_window(const std::string& label, const WindowOptions& options) = 0;

  virtual void show(const std::string& label) = 0;
  virtual void hide(const std::string& label) = 0;
  virtual void close(const std::string& label) = 0;
  // Destroys the window without asking its close handler; returns once it is gone and its label
  // is free for a new window.
  virtual void destroy(const std::string& label) = 0;
  virtual void set_focus(const std::string& label) = 0;
  virtual void center(const std::string& label) = 0;
  virtual void maximize(const std::string& label) = 0;
  virtual void unmaximize(const std::string& label) = 0;
  virtual void minimize(const std::string& label) = 0;
  virtual bool is_maximized(const std::string& label) = 0;
  virtual bool is_visible(const std::string& label) = 0;
  // Waits until a hidden window has left the screen: X reports it, and the window manager's frame
  // around it, unmapped, and where a compositor draws the screen it has had a frame to show what
  // lay below. False when `timeout` ran out first; a window that does not exist counts as gone.
  virtual bool wait_until_hidden(const std::string& label, std::chrono::milliseconds timeout) = 0;

  virtual void set_size(const std::string& label, LogicalSize size) = 0;
  virtual void set_min_size(const std::string& label, std::optional<LogicalSize> size) = 0;
  virtual void set_position(const std::string& label, LogicalPosition position) = 0;
  virtual LogicalSize inner_size(const std::string& label) = 0;
  virtual LogicalPosition outer_position(const std::string& label) = 0;
  virtual double scale_factor(const std::string& label) = 0;

  virtual void set_decorations(const std::string& label, bool on) = 0;
  virtual void set_always_on_top(const std::string& label, bool on) = 0;
  // Restacks the window above its siblings without moving it or giving it the keyboard focus;
  // a window already on top is left as it is (nothing is repainted).
  virtual void raise(const std::string& label) = 0;
  virtual void set_resizable(const std::string& label, bool on) = 0;
  virtual void set_skip_taskbar(const std::string& label, bool on) = 0;
  // Lets the user move the window with the pointer button that is down now (frameless windows).
  virtual void start_dragging(const std::string& label) = 0;
  virtual void set_ignore_cursor_events(const std::string& label, bool on) = 0;
  // What the window shows where its page has not painted (yet); 8-bit channels.
  virtual void set_background_color(const std::string& label, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                    std::uint8_t a) = 0;

  // Moves and sizes the window so that its visible frame (what the user sees of it, without the
  // window manager's invisible borders) covers `rect` exactly, puts it at the top of the
  // always-on-top band and leaves the keyboard focus where it is.
  virtual void place_topmost(const std::string& label, const PhysicalRect& rect) = 0;
  // Keeps only a band `thickness` pixels wide along the window's edges: the rest is no part of
  // the window, neither drawn nor hit, so what lies below shows through even where no compositor
  // blends transparent windows. 0 gives the window back its whole rectangle.
  virtual void set_frame_shape(const std::string& label, int thickness) = 0;

  // Kept per window: whether screen captures must leave the window out.
  virtual void set_excluded_from_capture(const std::string& label, bool excluded) = 0;
  virtual bool excluded_from_capture(const std::string& label) = 0;

  // Runs a script in the window's page; errors of the script are not reported back.
  virtual void eval(const std::string& label, const std::string& script) = 0;

  virtual void emit(const std::string& event, const nlohmann::ordered_json& payload) = 0;
  virtual void emit_to(const std::string& label, const std::string& event, const nlohmann::ordered_json& payload) = 0;

  // Hears events that pages emit (to everyone or to the back end).
  virtual ListenerId listen(const std::string& event, std::function<void(const nlohmann::json&)> handler) = 0;
  virtual void unlisten(ListenerId id) = 0;

  // A close request (window manager, Alt+F4) asks the handler first; true keeps the window open.
  // The handler is kept by label: it also serves a window of that label created later.
  virtual void on_close_requested(const std::string& label, std::function<bool()> handler) = 0;

  // Asks the event loop to end with this code.
  virtual void exit(int code) = 0;
};

}  // namespace vantorel::platform
