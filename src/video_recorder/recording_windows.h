#pragma once
// The windows that accompany a recording: the pulsing frame around the recorded rectangle and the
// camera bubble inside it, with their six commands.
#include <cstdint>

#include "platform/window_host.h"
#include "src/core/command.h"

namespace vantorel::video_recorder {

// The frame sits this far outside the recorded rectangle on every side, so that a recorder that
// grabs only the rectangle never sees it.
inline constexpr std::int64_t kBorderMargin = 6;

// The border window's rectangle for a recorded rectangle: grown by the margin on every side.
// Computed in 64 bits and narrowed with saturation, so that no argument wraps around.
platform::PhysicalRect border_rect(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);

struct Point32 {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point32&) const = default;
};

// Where the bubble goes when asked for (x, y): inside the rectangle where it fits, the lower bound
// applied first, so a rectangle narrower (or lower) than the bubble lines the bubble's right (or
// bottom) edge up with its own. 64-bit arithmetic, narrowed with saturation.
Point32 clamp_webcam(std::int32_t x, std::int32_t y, std::int32_t rx, std::int32_t ry, std::uint32_t rw,
                     std::uint32_t rh, std::uint32_t size);

// The camera page with the rectangle it must stay in and its side.
std::string webcam_page_url(std::int32_t rx, std::int32_t ry, std::uint32_t rw, std::uint32_t rh, std::uint32_t size);

void register_recording_window_commands(CommandRegistry& registry);

}  // namespace vantorel::video_recorder
