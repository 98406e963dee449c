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
  if (n < 3) return;
  std::vector<double> crossings;
  crossings.reserve(n);
  for (std::uint32_t j = 0; j < image.height; ++j) {
    const double row = j;
    // Where each edge that spans this row crosses it. A pixel i lies inside when an odd number of
    // crossings lie to its right (i < crossing); each row's crossings are found once.
    crossings.clear();
    for (std::size_t k = 0; k < n; ++k) {
      const Point& p = path[k == 0 ? n - 1 : k - 1];
      const Point& q = path[k];
      if ((row < q.y) != (row < p.y)) {
        crossings.push_back((row - q.y) * (static_cast<double>(p.x) - q.x) / (static_cast<double>(p.y) - q.y) + q.x);
      }
    }
    std::sort(crossings.begin(), crossings.end());
    std::uint8_t* px = image.row(j);
    std::size_t passed = 0;  // crossings at or left of the current pixel
    for (std::uint32_t i = 0; i < image.width; ++i, px += 4) {
      while (passed < crossings.size() && crossings[passed] <= static_cast<double>(i)) ++passed;
      if ((crossings.size() - passed) % 2 == 0) px[3] = 0;
    }
  }
}

}  // namespace vantorel::overlay
