#include "src/overlay/masks.h"

#include <algorithm>
#include <cstring>

namespace vantorel::overlay {

CropRect crop_selection(std::uint32_t image_width, std::uint32_t image_height, std::uint32_t x, std::uint32_t y,
                        std::uint32_t width, std::uint32_t height) {
  const std::uint32_t cx = image_width == 0 ? 0 : std::min(x, image_width - 1);
  const std::uint32_t cy = image_height == 0 ? 0 : std::min(y, image_height - 1);
  return {cx, cy, std::min(image_width - cx, width), std::min(image_height - cy, height)};
}

RgbaImage crop_image(const RgbaImage& image, const CropRect& rect) {
  RgbaImage out;
  out.width = rect.width;
  out.height = rect.height;
  out.pixels.resize(static_cast<std::size_t>(rect.width) * rect.height * 4);
  for (std::uint32_t j = 0; j < rect.height; ++j) {
    std::memcpy(out.row(j), image.row(rect.y + j) + static_cast<std::size_t>(rect.x) * 4,
                static_cast<std::size_t>(rect.width) * 4);
  }
  return out;
}

void apply_circle_mask(RgbaImage& image) {
  const double a = image.width / 2.0;
  const double b = image.height / 2.0;
  for (std::uint32_t j = 0; j < image.height; ++j) {
    const double dy = (j - b) / b;
    std::uint8_t* p = image.row(j);
    for (std::uint32_t i = 0; i < image.width; ++i, p += 4) {
      const double dx = (i - a) / a;
      if (dx * dx + dy * dy > 1.0) p[3] = 0;
    }
  }
}

void apply_lasso_mask(RgbaImage& image, const std::vector<Point>& path) {
  const std::size_t n = path.size();
  if (n < 3 || image.height == 0) return;
  // An edge crosses row j when j lies in [lower y, upper y). Edges wait in the bucket of the first
  // row they cross and stay active until their last one, so each row looks only at the edges that
  // span it rather than at the whole path.
  struct Edge {
    double qx, qy, dx, dy;  // an end point and the run from it to the other end
    std::int64_t last_row;
  };
  const std::int64_t rows = image.height;
  std::vector<std::vector<Edge>> starting(static_cast<std::size_t>(rows));
  for (std::size_t k = 0; k < n; ++k) {
    const Point& p = path[k == 0 ? n - 1 : k - 1];
    const Point& q = path[k];
    if (p.y == q.y) continue;
    const std::int64_t lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
    const std::int64_t first = std::max<std::int64_t>(lo, 0), last = std::min<std::int64_t>(hi - 1, rows - 1);
    if (first > last) continue;
    starting[static_cast<std::size_t>(first)].push_back({static_cast<double>(q.x), static_cast<double>(q.y),
                                                         static_cast<double>(p.x) - q.x, static_cast<double>(p.y) - q.y,
                                                         last});
  }
  std::vector<Edge> active;
  std::vector<double> crossings;
  for (std::int64_t j = 0; j < rows; ++j) {
    std::erase_if(active, [j](const Edge& e) { return e.last_row < j; });
    auto& fresh = starting[static_cast<std::size_t>(j)];
    active.insert(active.end(), fresh.begin(), fresh.end());
    std::vector<Edge>().swap(fresh);
    // A pixel i lies inside when an odd number of crossings lie to its right (i < crossing).
    crossings.clear();
    const double row = static_cast<double>(j);
    for (const Edge& e : active) crossings.push_back((row - e.qy) * e.dx / e.dy + e.qx);
    std::sort(crossings.begin(), crossings.end());
    std::uint8_t* px = image.row(static_cast<std::uint32_t>(j));
    std::size_t passed = 0;  // crossings at or left of the current pixel
    for (std::uint32_t i = 0; i < image.width; ++i, px += 4) {
      while (passed < crossings.size() && crossings[passed] <= static_cast<double>(i)) ++passed;
      if ((crossings.size() - passed) % 2 == 0) px[3] = 0;
    }
  }
}

}  // namespace vantorel::overlay
