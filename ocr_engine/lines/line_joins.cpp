#include "ocr_engine/lines/line_joins.h"

#include <algorithm>
#include <cmath>

namespace vantorel::ocr {
namespace {

// Share of the smaller height two pieces must both cover, and the widest gap between them
// as a share of the smaller height. A word space is about a third of the text height and the
// detector's boxes already reach past the ink, so separate words or columns leave more.
constexpr float kSharedHeight = 0.6f;
constexpr float kGapShare = 0.2f;
// A quadrilateral whose top and bottom edges climb less than this per unit of width is level.
constexpr float kLevelSlope = 0.03f;

bool level(const Polygon& p) { return is_level_quad(p, kLevelSlope); }

bool same_line(const Bounds& a, const Bounds& b) {
  const float height = std::min(a.max_y - a.min_y, b.max_y - b.min_y);
  if (!(height > 0.0f)) return false;
  const float shared = std::min(a.max_y, b.max_y) - std::max(a.min_y, b.min_y);
  if (shared < kSharedHeight * height) return false;
  const float gap = std::max(a.min_x, b.min_x) - std::min(a.max_x, b.max_x);
  return gap <= kGapShare * height;
}

Polygon rectangle(const Bounds& b) {
  return {{b.min_x, b.min_y}, {b.max_x, b.min_y}, {b.max_x, b.max_y}, {b.min_x, b.max_y}};
}

}  // namespace

std::vector<Polygon> join_split_lines(std::vector<Polygon> polygons) {
  const std::size_t n = polygons.size();
  std::vector<Bounds> box(n);
  std::vector<bool> joinable(n), gone(n, false), grown(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    joinable[i] = level(polygons[i]);
    if (joinable[i]) box[i] = bounds_of(polygons[i]);
  }
  // Repeated until nothing joins: a line cut in three joins its pieces one at a time.
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!joinable[i] || gone[i]) continue;
      for (std::size_t j = i + 1; j < n; ++j) {
        if (!joinable[j] || gone[j] || !same_line(box[i], box[j])) continue;
        box[i] = {std::min(box[i].min_x, box[j].min_x), std::min(box[i].min_y, box[j].min_y),
                  std::max(box[i].max_x, box[j].max_x), std::max(box[i].max_y, box[j].max_y)};
        gone[j] = true;
        grown[i] = joined = true;
      }
    }
  }
  std::vector<Polygon> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (gone[i]) continue;
    out.push_back(grown[i] ? rectangle(box[i]) : std::move(polygons[i]));
  }
  return out;
}

}  // namespace vantorel::ocr
