// Points and polygons in image pixels (32-bit floats, y downwards).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace vantorel::ocr {

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Point&, const Point&) = default;
};

using Polygon = std::vector<Point>;

// Axis-aligned bounds of a point list; infinite (min above max) for an empty list. NaN
// coordinates are passed over: std::min and std::max keep their first argument for them.
struct Bounds {
  float min_x = std::numeric_limits<float>::infinity();
  float min_y = std::numeric_limits<float>::infinity();
  float max_x = -std::numeric_limits<float>::infinity();
  float max_y = -std::numeric_limits<float>::infinity();
};

inline Bounds bounds_of(const std::vector<Point>& points) {
  Bounds b;
  for (const Point& p : points) {
    b.min_x = std::min(b.min_x, p.x);
    b.min_y = std::min(b.min_y, p.y);
    b.max_x = std::max(b.max_x, p.x);
    b.max_y = std::max(b.max_y, p.y);
  }
  return b;
}

// A quadrilateral (TL, TR, BR, BL) running left to right whose top and bottom edges climb less
// than `slope` per unit of width: a line of text laid level.
inline bool is_level_quad(const Polygon& p, float slope) {
  if (p.size() != 4) return false;
  for (const auto& [a, b] : {std::pair{p[0], p[1]}, std::pair{p[3], p[2]}}) {
    const float dx = b.x - a.x;
    if (!(dx > 0.0f) || !(std::abs(b.y - a.y) <= slope * dx)) return false;
  }
  return true;
}

}  // namespace vantorel::ocr
