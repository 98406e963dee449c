#pragma once
// Drawing the mouse pointer into a grabbed frame.
#include <cstdint>

#include "platform/pointer_source.h"
#include "platform/screen_source.h"

namespace vantorel::gif_recorder {

// How far outside the frame a pointer's corner may be and still be drawn (a pointer image is
// at most this big, so beyond it nothing of it could show).
inline constexpr std::int64_t kPointerReach = 48;

// Whether a pointer whose image's top-left corner lands at (dx, dy) in a frame of this size is
// drawn at all.
inline bool pointer_in_reach(std::int64_t dx, std::int64_t dy, std::uint32_t width, std::uint32_t height) {
  return dx >= -kPointerReach && dx < std::int64_t{width} + kPointerReach && dy >= -kPointerReach &&
         dy < std::int64_t{height} + kPointerReach;
}

// Blends the pointer over `frame`, whose top-left corner is (region_x, region_y) on the screen.
// The frame stays opaque. Gives whether anything was drawn.
bool draw_pointer(platform::RgbaImage& frame, const platform::PointerImage& pointer, std::int32_t region_x,
                  std::int32_t region_y);

}  // namespace vantorel::gif_recorder
