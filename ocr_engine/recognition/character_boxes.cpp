/*
 * Turns the decoder's time steps into one box per character along a text region. The region's
 * horizontal extent is shared among the steps its crop covers in the padded batch, and the boxes
 * take their height from the region's bounding rectangle. batch_ratio supplies the divisor for
 * character_boxes, so it has to be computed over the same batch.
 */
#include "ocr_engine/recognition/character_boxes.h"

#include <algorithm>
#include <cmath>

#include "ocr_engine/recognition/character_dictionary.h"

namespace vantorel::ocr {
namespace {

constexpr float kEpsilon = 1.1920929e-7f;

bool is_ideograph(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2A6DF) ||
         (c >= 0x2A700 && c <= 0x2B73F) || (c >= 0x2B740 && c <= 0x2B81F);
}

// max/min that prefer the frame bound over a NaN.
float max_bound(float bound, float v) { return std::isnan(v) ? bound : std::max(bound, v); }
float min_bound(float bound, float v) { return std::isnan(v) ? bound : std::min(bound, v); }

}  // namespace

float batch_ratio(const std::vector<float>& aspect_ratios) {
  float r = kBaseBatchRatio;
  for (float a : aspect_ratios) {
    if (!std::isnan(a) && a > r) r = a;
  }
  return r;
}

std::optional<std::vector<Polygon>> character_boxes(const Polygon& region, float aspect_ratio, float ratio,
                                                    const std::string& text, const std::vector<std::size_t>& steps,
                                                    std::size_t step_count) {
  if (steps.empty() || step_count == 0) return std::nullopt;
  // A narrow crop fills just the left part of its row: aspect ratio 3 in a batch of ratio 12 with
  // 80 steps covers 20 steps, so a region 200 wide gets 10 per step.
  const float covered = (aspect_ratio / ratio) * static_cast<float>(step_count);
  if (covered <= kEpsilon) return std::vector<Polygon>{};

  float x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  if (!region.empty()) {
    x_min = x_max = region[0].x;
    y_min = y_max = region[0].y;
    for (const Point& p : region) {
      x_min = std::min(x_min, p.x);
      x_max = std::max(x_max, p.x);
      y_min = std::min(y_min, p.y);
      y_max = std::max(y_max, p.y);
    }
  }
  const std::u32string chars = decode_utf8(text).value_or(std::u32string());
  const float step_width = (x_max - x_min) / std::max(covered, kEpsilon);
  const float half_width = (x_max - x_min) / static_cast<float>(std::max<std::size_t>(chars.size(), 1)) * 0.5f;
  const std::size_t n = steps.size();
  std::vector<float> centre(n);
  for (std::size_t k = 0; k < n; ++k) centre[k] = (static_cast<float>(steps[k]) + 0.5f) * step_width + x_min;

  std::vector<Polygon> boxes;
  boxes.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    // Characters and steps pair up by index, so the text needs one code point per step.
    const char32_t c = k < chars.size() ? chars[k] : U'?';
    float left, right;
    if (is_ideograph(c)) {
      // Ideographs get equal widths, the region width over the character count, centred on their
      // step.
      left = max_bound(x_min, centre[k] - half_width);
      right = min_bound(x_max, centre[k] + half_width);
    } else {
      // Other characters meet halfway: centres 45 and 65 share an edge at 55.
      left = k == 0 ? x_min : max_bound(x_min, (centre[k - 1] + centre[k]) / 2.0f);
      right = k + 1 == n ? x_max : min_bound(x_max, (centre[k] + centre[k + 1]) / 2.0f);
    }
    boxes.push_back({{left, y_min}, {right, y_min}, {right, y_max}, {left, y_max}});
  }
  return boxes;
}

}  // namespace vantorel::ocr
