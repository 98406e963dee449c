#pragma once
// Cutting a selection out of the frozen screenshot and masking it to a circle or a lasso path.
#include <cstdint>
#include <vector>

#include "platform/screen_source.h"
#include "src/core/records.h"

namespace vantorel::overlay {

using platform::RgbaImage;

struct CropRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The selection cut at the image's edges. A start beyond the image is pulled back to its last
// column or row, so a non-empty image always gives a non-empty crop.
CropRect crop_selection(std::uint32_t image_width, std::uint32_t image_height, std::uint32_t x, std::uint32_t y,
                        std::uint32_t width, std::uint32_t height);

RgbaImage crop_image(const RgbaImage& image, const CropRect& rect);

// Pixels outside the ellipse inscribed in the image lose their alpha (colours stay). The test
// uses pixel indices, not pixel centres, and a hard edge.
void apply_circle_mask(RgbaImage& image);

// A hand-drawn path at a fast pointer's rate for minutes stays far below this.
inline constexpr std::size_t kMaxLassoPoints = 20000;

// Pixels outside the closed polygon (even-odd rule) lose their alpha. Points are relative to the
// image's top-left corner and may lie outside it. Fewer than 3 points mask nothing.
void apply_lasso_mask(RgbaImage& image, const std::vector<Point>& path);

}  // namespace vantorel::overlay
