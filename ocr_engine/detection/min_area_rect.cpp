/*
 * Finds the smallest rectangle, at any rotation, that encloses a set of points. The points are
 * sorted by angle around a pivot and scanned into a convex hull; each hull edge then proposes a
 * rectangle lying along it, and the one with the least area wins. Its centre, extents and angle
 * are finally turned back into four corners in a fixed order. When the hull has fewer than three
 * vertices, the axis-aligned box of the points takes its place.
 */
#include "ocr_engine/detection/min_area_rect.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vantorel::ocr {
namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kPi = 3.1415927f;

float cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// min/max that pass over a NaN operand.
float min_ignoring_nan(float a, float b) { return std::isnan(a) ? b : (std::isnan(b) ? a : std::min(a, b)); }

struct RawRect {
  Point centre;
  float width = 0.0f;
  float height = 0.0f;
  float angle = 0.0f;  // degrees
};

RawRect bounding_rect(const std::vector<Point>& points) {
  const auto [min_x, min_y, max_x, max_y] = bounds_of(points);
  RawRect r;
  // The all-zero rectangle returned here has no positive side, so the caller's final check turns
  // it into no result.
  if (!std::isfinite(min_x)) return r;
  r.width = max_x - min_x;
  r.height = max_y - min_y;
  r.centre = {(max_x + min_x) / 2.0f, (max_y + min_y) / 2.0f};
  return r;
}

}  // namespace

bool total_order_less(float a, float b) {
  auto key = [](float f) {
    auto bits = std::bit_cast<std::int32_t>(f);
    // For a negative float the mask is 0x7FFFFFFF, which flips all bits but the sign so that
    // larger magnitudes sort lower; for others it is 0. Thus −0 maps to −1 and +0 to 0, keeping
    // them distinct. NaNs get a place too, so the sort below has a consistent order.
    return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
  };
  return key(a) < key(b);
}

std::optional<MinAreaRect> min_area_rectangle(std::vector<Point> points) {
  if (points.size() < 3) return std::nullopt;

  std::size_t pivot = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    // The pivot has the smallest y, then the smallest x, so it is surely a hull vertex and the
    // finite points around it have angles from 0 to π, with no wrap-around to sort across.
    if (points[i].y < points[pivot].y || (points[i].y == points[pivot].y && points[i].x < points[pivot].x)) pivot = i;
  }
  std::swap(points[0], points[pivot]);
  const Point p0 = points[0];

  struct Keyed {
    float angle;
    float distance;
    Point p;
  };
  std::vector<Keyed> rest;
  rest.reserve(points.size() - 1);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const float dx = points[i].x - p0.x;
    const float dy = points[i].y - p0.y;
    rest.push_back({std::atan2(dy, dx), dx * dx + dy * dy, points[i]});
  }
  std::stable_sort(rest.begin(), rest.end(), [](const Keyed& a, const Keyed& b) {
    if (total_order_less(a.angle, b.angle)) return true;
    if (total_order_less(b.angle, a.angle)) return false;
    // On the same ray the nearer point comes first, so the scan can drop it when the farther one
    // arrives.
    return total_order_less(a.distance, b.distance);
  });

  // Each new point removes earlier ones that no longer make a strict left turn. Because a zero
  // cross product also removes, points along an edge and copies of the pivot do not survive as
  // vertices.
  std::vector<Point> hull;
  hull.reserve(points.size());
  hull.push_back(p0);
  for (const Keyed& k : rest) {
    while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), k.p) <= 0.0f) hull.pop_back();
    hull.push_back(k.p);
  }

  RawRect rect;
  if (hull.size() < 3) {
    // Collinear points end up here: (0,0), (1,1), (2,2) leave two hull vertices and get a 2 × 2
    // upright box.
    rect = bounding_rect(points);
  } else {
    float best = 3.4028235e38f;
    // A minimum-area rectangle has a side along some hull edge, so trying each edge is enough. For
    // the hull (0,0), (4,0), (4,2), (0,2) the first edge gives extents 4 and 2, area 8 and centre
    // (2,1); later edges tie, and the strict comparison keeps the first.
    const std::size_t n = hull.size();
    for (std::size_t k = 0; k < n; ++k) {
      const Point a = hull[k];
      const Point b = hull[(k + 1) % n];
      const float ex = b.x - a.x;
      const float ey = b.y - a.y;
      const float length_sq = ex * ex + ey * ey;
      // Dividing by the length of a nearly zero edge would give a meaningless direction.
      if (length_sq < kEpsilon) continue;
      const float length = std::sqrt(length_sq);
      const float ux = ex / length;
      const float uy = ey / length;
      float min_u = std::numeric_limits<float>::infinity(), max_u = -min_u;
      float min_n = min_u, max_n = -min_u;
      for (const Point& p : hull) {
        const float dx = p.x - a.x;
        const float dy = p.y - a.y;
        const float along = ux * dx + uy * dy;
        const float across = ux * dy - uy * dx;
        min_u = std::min(min_u, along);
        max_u = std::max(max_u, along);
        min_n = std::min(min_n, across);
        max_n = std::max(max_n, across);
      }
      const float extent_u = max_u - min_u;
      const float extent_n = max_n - min_n;
      const float area = extent_u * extent_n;
      if (area < best) {
        best = area;
        const float mid_u = (max_u + min_u) / 2.0f;
        const float mid_n = (max_n + min_n) / 2.0f;
        // normal = (−uy, ux)
        rect.centre = {a.x + mid_u * ux + mid_n * -uy, a.y + mid_u * uy + mid_n * ux};
        rect.width = extent_u;
        rect.height = extent_n;
        rect.angle = std::atan2(uy, ux) * 180.0f / kPi;
      }
    }
  }

  const float shorter = std::isnan(rect.width) ? rect.height : min_ignoring_nan(rect.width, rect.height);
  // Points on one horizontal or vertical line, or all equal, have a zero side and are refused
  // here.
  if (!(std::isfinite(shorter) && shorter > 0.0f)) return std::nullopt;

  const float radians = rect.angle * kPi / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const float hw = rect.width / 2.0f;
  const float hh = rect.height / 2.0f;
  auto corner = [&](float x, float y) {
    return Point{rect.centre.x + (x * c - y * s), rect.centre.y + (x * s + y * c)};
  };
  std::array<Point, 4> p{corner(-hw, -hh), corner(hw, -hh), corner(hw, hh), corner(-hw, hh)};
  // After sorting by x, the first two corners are the left pair and the last two the right pair;
  // within each pair the smaller y is the top, as y grows downward.
  std::stable_sort(p.begin(), p.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
  const bool first_top = p[0].y < p[1].y;
  const bool third_top = p[2].y < p[3].y;
  const Point tl = first_top ? p[0] : p[1];
  const Point bl = first_top ? p[1] : p[0];
  const Point tr = third_top ? p[2] : p[3];
  const Point br = third_top ? p[3] : p[2];
  return MinAreaRect{{tl, tr, br, bl}, shorter};
}

}  // namespace vantorel::ocr
