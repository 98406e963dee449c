/*
 * Grows a polygon by a distance proportional to its area over its perimeter. The points are scaled
 * to integers in hundredths, offset with Clipper using round joins, and scaled back to floats.
 * Input that is degenerate or out of range, and offsets that do not yield one usable outline, give
 * an empty polygon.
 */
#include "ocr_engine/detection/unclip.h"

#include <polyclipping/clipper.hpp>

#include <cmath>

namespace vantorel::ocr {
namespace {

constexpr double kEpsilon64 = 2.220446049250313e-16;
constexpr float kEpsilon32 = 1.1920929e-7f;
constexpr double kScale = 100.0;                            // two decimal places during the offset
constexpr double kCoordinateLimit = 2305843009213693952.0;  // 2^61
constexpr double kArcFraction = 0.002;

Polygon from_path(const ClipperLib::Path& path) {
  Polygon out;
  out.reserve(path.size());
  for (const auto& p : path) {
    out.push_back(
        {static_cast<float>(static_cast<double>(p.X) / kScale), static_cast<float>(static_cast<double>(p.Y) / kScale)});
  }
  return out;
}

}  // namespace

Polygon unclip_polygon(const Polygon& points, float ratio) {
  if (points.size() < 3) return points;
  const std::size_t n = points.size();
  double twice_area = 0.0;
  double perimeter = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x1 = points[i].x, y1 = points[i].y;
    const double x2 = points[(i + 1) % n].x, y2 = points[(i + 1) % n].y;
    twice_area += x1 * y2 - x2 * y1;
    perimeter += std::hypot(x2 - x1, y2 - y1);
  }
  // The shoelace sum is signed by winding; the absolute value makes the distance the same for both
  // directions.
  const double area = std::abs(twice_area) / 2.0;
  // Written as negated comparisons so that NaN is refused as well.
  if (!(area > kEpsilon64) || !(perimeter > kEpsilon64)) return {};
  // A 100 × 20 box with ratio 2 has area 2000 and perimeter 240, so it moves out by about 16.67
  // pixels.
  const double distance = area * static_cast<double>(ratio) / perimeter;
  if (!(std::abs(distance) > kEpsilon64)) return {};

  ClipperLib::Path path;
  path.reserve(n);
  for (const Point& p : points) {
    const double x = std::round(static_cast<double>(p.x) * kScale);
    const double y = std::round(static_cast<double>(p.y) * kScale);
    // Rejects NaN and values too large before the integer cast, which would be undefined for them.
    if (!(std::abs(x) <= kCoordinateLimit && std::abs(y) <= kCoordinateLimit)) return {};
    path.emplace_back(static_cast<ClipperLib::cInt>(x), static_cast<ClipperLib::cInt>(y));
  }

  // The path is in hundredths, so the distance must be too: 16.67 pixels become about 1667 units.
  const double delta = distance * kScale;
  ClipperLib::Paths solution;
  if (std::abs(delta) < 0.5) {
    solution.push_back(path);  // too small to move any point at this precision
  } else {
    // A full turn of a round join takes min(π / acos(1 − 0.002), π·|delta|) steps.
    ClipperLib::ClipperOffset offset(2.0, std::abs(delta) * kArcFraction);
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    try {
      offset.Execute(solution, delta);
    } catch (const ClipperLib::clipperException&) {
      return {};
    }
  }
  // An outline that vanished or split into several has no single polygon to return.
  if (solution.size() != 1) return {};

  Polygon grown = from_path(solution[0]);
  // Drops a last vertex that repeats the first, since the closing edge is implied.
  if (grown.size() >= 2 && std::abs(grown.back().x - grown.front().x) <= kEpsilon32 &&
      std::abs(grown.back().y - grown.front().y) <= kEpsilon32) {
    grown.pop_back();
  }
  if (grown.size() < 3) return {};
  return grown;
}

}  // namespace vantorel::ocr
