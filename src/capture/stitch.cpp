/*
 * Combines monitor images into one desktop picture. compose_monitors sizes the canvas with
 * bounding_box and shifts each monitor by the box's corner; draw_over then clips the image and
 * passes the visible pixels to blend_pixel. Positions are handled in 64 bits, since monitors may
 * lie at negative coordinates and sums could leave the 32-bit range.
 */
#include "src/capture/stitch.h"

#include <algorithm>

namespace vantorel::capture {

BoundingBox bounding_box(const std::vector<MonitorInfo>& monitors) {
  std::int64_t min_x = INT64_MAX, min_y = INT64_MAX, max_x = INT64_MIN, max_y = INT64_MIN;
  for (const auto& m : monitors) {
    min_x = std::min<std::int64_t>(min_x, m.x);
    min_y = std::min<std::int64_t>(min_y, m.y);
    max_x = std::max<std::int64_t>(max_x, std::int64_t{m.x} + m.width);
    max_y = std::max<std::int64_t>(max_y, std::int64_t{m.y} + m.height);
  }
  // Without monitors the limits still hold their starting values, whose difference would overflow,
  // so the default 1 x 1 box is returned first.
  if (monitors.empty()) return {};
  return {static_cast<std::int32_t>(min_x), static_cast<std::int32_t>(min_y),
          static_cast<std::uint32_t>(std::clamp<std::int64_t>(max_x - min_x, 1, UINT32_MAX)),
          static_cast<std::uint32_t>(std::clamp<std::int64_t>(max_y - min_y, 1, UINT32_MAX))};
}

void blend_pixel(const std::uint8_t* src, std::uint8_t* dst) {
  const std::uint8_t sa = src[3];
  if (sa == 255) {
    std::copy(src, src + 4, dst);
    return;
  }
  if (sa == 0) return;
  const double as = sa / 255.0;
  const double ad = dst[3] / 255.0;
  // ra is above zero because sa = 0 has already returned, so the division below cannot be by zero.
  // Channel 200 at alpha 100 over an opaque 50 gives 108.8, stored as 108.
  const double ra = as + ad * (1.0 - as);
  for (int c = 0; c < 3; ++c) {
    const double v = (src[c] / 255.0 * as + dst[c] / 255.0 * ad * (1.0 - as)) / ra;
    dst[c] = static_cast<std::uint8_t>(std::clamp(v * 255.0, 0.0, 255.0));
  }
  dst[3] = static_cast<std::uint8_t>(std::clamp(ra * 255.0, 0.0, 255.0));
}

void draw_over(RgbaImage& canvas, const RgbaImage& image, std::int64_t x, std::int64_t y) {
  const std::int64_t x0 = std::max<std::int64_t>(0, x), y0 = std::max<std::int64_t>(0, y);
  const std::int64_t x1 = std::min<std::int64_t>(canvas.width, x + image.width);
  const std::int64_t y1 = std::min<std::int64_t>(canvas.height, y + image.height);
  for (std::int64_t cy = y0; cy < y1; ++cy) {
    // At x = -10 drawing starts at canvas column 0 and 10 pixels, or 40 bytes, into the source
    // row.
    const std::uint8_t* src = image.row(static_cast<std::uint32_t>(cy - y)) + (x0 - x) * 4;
    std::uint8_t* dst = canvas.row(static_cast<std::uint32_t>(cy)) + x0 * 4;
    for (std::int64_t cx = x0; cx < x1; ++cx, src += 4, dst += 4) blend_pixel(src, dst);
  }
}

RgbaImage compose_monitors(const std::vector<MonitorInfo>& monitors,
                           const std::vector<std::optional<RgbaImage>>& images) {
  const BoundingBox box = bounding_box(monitors);
  RgbaImage canvas;
  canvas.width = box.width;
  canvas.height = box.height;
  canvas.pixels.assign(static_cast<std::size_t>(box.width) * box.height * 4, 0);
  // Images pair with monitors by index and keep their own size, unscaled; where they overlap, the
  // later one is blended on top.
  for (std::size_t i = 0; i < monitors.size() && i < images.size(); ++i) {
    if (!images[i]) continue;
    draw_over(canvas, *images[i], std::int64_t{monitors[i].x} - box.min_x, std::int64_t{monitors[i].y} - box.min_y);
  }
  return canvas;
}

}  // namespace vantorel::capture
