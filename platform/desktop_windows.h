#pragma once
// Other applications' top-level windows: listing them, and driving one through a scrolling
// capture (raise, wheel, pixels). Coordinates are physical pixels of the virtual screen; a
// window is named by its native id.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen_source.h"

namespace vantorel::platform {

// What the display server tells about one top-level window.
struct DesktopWindow {
  std::int64_t id = 0;
  bool viewable = false;   // mapped and shown
  bool minimized = false;  // iconic or hidden by the window manager
  bool tool = false;       // a palette, tool bar or utility window, or one kept off the task bar
  std::string title;
  std::optional<ScreenRect> client;  // the client area on the screen
  std::optional<ScreenRect> frame;   // the whole window with its decorations
  std::string exe_path;              // the owning process's executable; empty when unknown
  std::string class_name;            // the window's class, for naming windows without a process
};

// A capture session on one window. Creating it may prepare the server to keep the window's
// covered parts; ending it releases that again.
class WindowCapture {
 public:
  virtual ~WindowCapture() = default;
  // The client area's pixels at its current place, every pixel opaque. Parts that lie off the
  // screen and cannot be read otherwise are black. Throws ScreenError when nothing can be read.
  virtual RgbaImage grab(const ScreenRect& client) = 0;
};

class DesktopWindows {
 public:
  virtual ~DesktopWindows() = default;

  // Front to back. A failure yields what was read so far.
  virtual std::vector<DesktopWindow> list() = 0;
  // Nothing when the id names no window (any more).
  virtual std::optional<DesktopWindow> describe(std::int64_t id) = 0;

  // Un-minimises the window if needed and gives it the input focus, on top of the others.
  virtual void activate(std::int64_t id) = 0;
  // Moves the pointer to a screen point.
  virtual void move_pointer(std::int32_t x, std::int32_t y) = 0;
  // Wheel input at the pointer; `delta` in the usual units of 120 per notch, negative scrolls down.
  virtual void wheel(std::int32_t delta) = 0;

  // Throws ScreenError when the window cannot be captured at all.
  virtual std::unique_ptr<WindowCapture> start_capture(std::int64_t id) = 0;
};

}  // namespace vantorel::platform
