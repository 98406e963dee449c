/*
 * Places the pointer image so that its hot spot falls on the pointer's position within the grabbed
 * region, clips it to the frame and blends its premultiplied ARGB pixels into the RGBA bytes.
 */
#include "src/gif_recorder/pointer_overlay.h"

#include <algorithm>

namespace vantorel::gif_recorder {

bool draw_pointer(platform::RgbaImage& frame, const platform::PointerImage& pointer, std::int32_t region_x,
                  std::int32_t region_y) {
  const std::int64_t dx = std::int64_t{pointer.x} - pointer.hot_x - region_x;
  const std::int64_t dy = std::int64_t{pointer.y} - pointer.hot_y - region_y;
  if (!pointer_in_reach(dx, dy, frame.width, frame.height)) return false;
  if (pointer.argb.size() < std::size_t{pointer.width} * pointer.height) return false;

  // Clips in frame coordinates; subtracting the offset gives the image's own. With dx = -5 drawing
  // starts at column 0 from image column 5. An image wholly outside leaves an empty range and
  // gives false.
  const std::int64_t x0 = std::max<std::int64_t>(0, dx), y0 = std::max<std::int64_t>(0, dy);
  const std::int64_t x1 = std::min<std::int64_t>(frame.width, dx + pointer.width);
  const std::int64_t y1 = std::min<std::int64_t>(frame.height, dy + pointer.height);
  bool drawn = false;
  for (std::int64_t y = y0; y < y1; ++y) {
    std::uint8_t* row = frame.row(static_cast<std::uint32_t>(y));
    const std::uint32_t* src = pointer.argb.data() + (y - dy) * pointer.width;
    for (std::int64_t x = x0; x < x1; ++x) {
      const std::uint32_t p = src[x - dx];
      const std::uint32_t a = p >> 24;
      // Skips only pixels that change nothing; one with zero alpha but some colour still adds that
      // colour.
      if (a == 0 && (p & 0xffffff) == 0) continue;
      std::uint8_t* d = row + x * 4;
      // With alpha 128, keep is 127: a background of 200 contributes (200 * 127 + 127) / 255 =
      // 100, and a source of 64 makes 164. The 127 rounds to nearest, and the cap stops a colour
      // above its alpha from wrapping.
      const std::uint32_t keep = 255 - a;
      // Premultiplied source over an opaque destination.
      d[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, ((p >> 16) & 0xff) + (d[0] * keep + 127) / 255));
      d[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, ((p >> 8) & 0xff) + (d[1] * keep + 127) / 255));
      d[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (p & 0xff) + (d[2] * keep + 127) / 255));
      d[3] = 255;
      drawn = true;
    }
  }
  return drawn;
}

}  // namespace vantorel::gif_recorder
