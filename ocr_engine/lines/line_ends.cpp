#include "ocr_engine/lines/line_ends.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace vantorel::ocr {
namespace {

// Shares of the box height: the rows looked at (the unclipped margins above and below hold the
// neighbouring lines' ascenders and descenders), the farthest the ink may run on, and the paper
// that ends it.
constexpr float kRowMargin = 0.2f;
constexpr float kMaxReach = 0.5f;
constexpr float kGapShare = 0.15f;
constexpr int kMinGap = 2;
// A pixel this far from the paper's grey (0 to 255) is ink.
constexpr int kInk = 60;

// Top edge p0 to p1, bottom edge p3 to p2, both climbing less than this per unit of width.
constexpr float kLevelSlope = 0.03f;

bool level(const Polygon& p) { return is_level_quad(p, kLevelSlope) && p[3].y > p[0].y && p[2].y > p[1].y; }

struct Rows {
  int top = 0, bottom = 0;  // [top, bottom)
};

int grey(const RgbImage& page, int x, int y) {
  const std::uint8_t* p = page.ptr<std::uint8_t>(y) + 3 * x;
  return (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8;
}

// The commonest grey inside the box: the paper.
int paper_grey(const RgbImage& page, const Rows& rows, int left, int right) {
  std::array<int, 256> counts{};
  for (int y = rows.top; y < rows.bottom; ++y) {
    for (int x = left; x < right; ++x) ++counts[static_cast<std::size_t>(grey(page, x, y))];
  }
  return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

bool inked(const RgbImage& page, const Rows& rows, int x, int paper) {
  for (int y = rows.top; y < rows.bottom; ++y) {
    if (std::abs(grey(page, x, y) - paper) > kInk) return true;
  }
  return false;
}

// The new edge beyond `edge` in direction `step` (+1 right, −1 left), or `edge` itself.
float reach(const RgbImage& page, const Rows& rows, float edge, int step, float height, int paper) {
  const int gap_limit = std::max(kMinGap, static_cast<int>(std::lround(kGapShare * height)));
  const int max_reach = static_cast<int>(std::lround(kMaxReach * height));
  // The first column outside the box.
  int x = step > 0 ? static_cast<int>(std::ceil(edge)) : static_cast<int>(std::floor(edge)) - 1;
  int last_ink = -1, gap = 0;
  for (int moved = 0; x >= 0 && x < page.cols; x += step, ++moved) {
    if (inked(page, rows, x, paper)) {
      if (moved > max_reach) return edge;  // ink that goes on: a neighbour
      last_ink = x;
      gap = 0;
    } else if (++gap > gap_limit) {
      break;
    }
  }
  if (last_ink < 0) return edge;
  if (gap <= gap_limit) return edge;  // the page ended in ink: nothing to be sure of
  // The ink and the letter gap of paper after it.
  const float moved_to =
      step > 0 ? static_cast<float>(last_ink + 1 + gap_limit) : static_cast<float>(last_ink - gap_limit);
  return moved_to;
}

}  // namespace

std::vector<Polygon> extend_line_ends(const RgbImage& page, std::vector<Polygon> polygons) {
  if (page.empty() || page.type() != CV_8UC3) return polygons;
  for (Polygon& p : polygons) {
    if (!level(p)) continue;
    const Bounds b = bounds_of(p);
    const float height = b.max_y - b.min_y;
    const float margin = kRowMargin * height;
    Rows rows{std::max(0, static_cast<int>(std::ceil(b.min_y + margin))),
              std::min(page.rows, static_cast<int>(std::floor(b.max_y - margin)) + 1)};
    // The box's own columns, where both its edges run.
    const float inner_left = std::max(p[0].x, p[3].x), inner_right = std::min(p[1].x, p[2].x);
    const int left = std::max(0, static_cast<int>(std::ceil(inner_left)));
    const int right = std::min(page.cols, static_cast<int>(std::floor(inner_right)));
    if (rows.bottom <= rows.top || right <= left) continue;
    const int paper = paper_grey(page, rows, left, right);
    const float grow_right =
        std::min(static_cast<float>(page.cols), reach(page, rows, b.max_x, +1, height, paper)) - b.max_x;
    const float grow_left = b.min_x - std::max(0.0f, reach(page, rows, b.min_x, -1, height, paper));
    p[1].x += grow_right;
    p[2].x += grow_right;
    p[0].x -= grow_left;
    p[3].x -= grow_left;
  }
  return polygons;
}

}  // namespace vantorel::ocr
