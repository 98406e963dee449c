#pragma once
// What the back end needs of the screen: the monitor layout, pixel grabs of screen rectangles
// and the desktop's scale factor. Coordinates are physical pixels of the virtual screen.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace vantorel::platform {

// 8-bit RGBA, four bytes per pixel (red, green, blue, alpha), rows top to bottom, no padding.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t* row(std::uint32_t y) { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
  const std::uint8_t* row(std::uint32_t y) const { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
};

// One monitor as the display server describes it, in the server's own order.
struct ScreenMonitor {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool primary = false;
};

// The primary monitor: the one the server names, else the one holding the origin, else the
// first; none only when there is no monitor at all.
inline std::optional<ScreenMonitor> primary_monitor(const std::vector<ScreenMonitor>& monitors) {
  for (const auto& m : monitors)
    if (m.primary) return m;
  for (const auto& m : monitors)
    if (m.x <= 0 && m.y <= 0 && std::int64_t{m.x} + m.width > 0 && std::int64_t{m.y} + m.height > 0) return m;
  if (!monitors.empty()) return monitors.front();
  return std::nullopt;
}

struct ScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A failure of the display server or of a grab; the text is meant for the caller's message.
class ScreenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The grab cannot be made with the capture border switched as asked.
class BorderModeUnsupported : public ScreenError {
 public:
  using ScreenError::ScreenError;
};

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;

  // The monitors in the server's order. Throws ScreenError when the server cannot be asked.
  virtual std::vector<ScreenMonitor> monitors() = 0;

  // The desktop's scale factor (1.0 when the desktop sets none).
  virtual double scale_factor() = 0;

  // The size of the whole screen that grabs are clipped to.
  virtual ScreenRect bounds() = 0;

  // Grabs a rectangle that lies inside bounds(). Every returned pixel is opaque.
  // The fast path may decline (ScreenError) when the server lacks what it needs; a requested stop
  // makes it give up with ScreenError as soon as it can.
  virtual RgbaImage grab_fast(const ScreenRect& rect, std::stop_token stop) = 0;
  // The plain path: slower, but needs nothing beyond the core protocol.
  virtual RgbaImage grab_plain(const ScreenRect& rect) = 0;

  // Whether the fast path can be used at all (the one-time capability probes read this).
  virtual bool fast_path_available() = 0;
};

// The intersection of two rectangles; width and height 0 when they do not meet.
inline ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t x0 = std::max<std::int64_t>(a.x, b.x);
  const std::int64_t y0 = std::max<std::int64_t>(a.y, b.y);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
  if (x1 <= x0 || y1 <= y0) return {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), 0, 0};
  return {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::uint32_t>(x1 - x0),
          static_cast<std::uint32_t>(y1 - y0)};
}

}  // namespace vantorel::platform
