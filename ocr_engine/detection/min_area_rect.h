// The smallest rectangle around a point set, by a Graham-scan hull and rotating edges.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "ocr_engine/geometry.h"

namespace vantorel::ocr {

struct MinAreaRect {
  std::array<Point, 4> corners;  // top-left, top-right, bottom-right, bottom-left
  float shorter_side = 0.0f;
};

// None for fewer than three points or a rectangle without a finite, positive shorter side.
std::optional<MinAreaRect> min_area_rectangle(std::vector<Point> points);

// Less-than in the total order of 32-bit floats (−NaN < −∞ < … < −0 < +0 < … < +∞ < NaN).
bool total_order_less(float a, float b);

}  // namespace vantorel::ocr
