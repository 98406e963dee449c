#pragma once
// Stitching monitor images into one picture of the virtual desktop's bounding box.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/screen_source.h"
#include "src/core/records.h"

namespace vantorel::capture {

using platform::RgbaImage;

struct BoundingBox {
  std::int32_t min_x = 0;
  std::int32_t min_y = 0;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
};

// A picture of the whole desktop larger than this is refused: 16384 x 16384, a gibibyte of RGBA,
// far above any real arrangement of monitors.
inline constexpr std::uint64_t kMaxCanvasPixels = 16384ull * 16384ull;

// The smallest rectangle holding every monitor; at least 1 x 1, each side at most UINT32_MAX.
// The list must not be empty.
BoundingBox bounding_box(const std::vector<MonitorInfo>& monitors);

// Source-over on straight alpha, channels scaled to 0..1 and the result truncated back to 0..255.
// Opaque sources replace, fully transparent ones leave the destination alone.
void blend_pixel(const std::uint8_t* src, std::uint8_t* dst);

// Draws `image` onto `canvas` with its top-left corner at (x, y), cut at the canvas's edges.
void draw_over(RgbaImage& canvas, const RgbaImage& image, std::int64_t x, std::int64_t y);

// A transparent canvas of the bounding box with each monitor's image (where there is one) drawn
// at the monitor's place, in list order.
RgbaImage compose_monitors(const std::vector<MonitorInfo>& monitors,
                           const std::vector<std::optional<RgbaImage>>& images);

}  // namespace vantorel::capture
