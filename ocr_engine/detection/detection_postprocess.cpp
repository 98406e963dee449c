/*
 * Turns a map of per-pixel text probabilities into scored outlines in image coordinates.
 * extract_text_boxes thresholds the map, traces the borders of the resulting regions and hands
 * each one to either the box or the polygon path. Both paths score the shape against the original
 * map, drop weak ones, grow the rest and drop those that are still too small. Heavy loops run in
 * parallel only above a size limit, and each row writes only its own output, so no locking is
 * needed there.
 */
#include "ocr_engine/detection/detection_postprocess.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ocr_engine/detection/min_area_rect.h"
#include "ocr_engine/detection/unclip.h"
#include "ocr_engine/runtime/parallel.h"

namespace vantorel::ocr {
namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr int kParallelMapRows = 64;
constexpr long kParallelScorePixels = 7999;
constexpr int kApproximationSteps = 10000;

// Gives -1, 0 or 1, and 0 for NaN, since both comparisons are then false.
int sign(float v) { return (v > 0.0f) - (v < 0.0f); }

// Float to unsigned by truncation, negative and NaN giving 0.
long truncate_unsigned(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 9.2e18f) return std::numeric_limits<long>::max();
  return static_cast<long>(v);
}

// Rounds half away from zero, scales, clamps to [0, limit].
float map_back(float v, float scale, float limit) {
  // Rounding comes after the scaling, so the result is a whole image pixel: 10.3 at scale 2 gives
  // 21, not 20.
  const float r = std::round(v * scale);
  return std::clamp(r, 0.0f, limit);
}

Polygon mapped(const std::vector<Point>& points, const MapToImage& m) {
  Polygon out;
  out.reserve(points.size());
  for (const Point& p : points)
    out.push_back({map_back(p.x, m.sx, m.image_width), map_back(p.y, m.sy, m.image_height)});
  return out;
}

std::vector<Point> to_float(const std::vector<cv::Point>& contour) {
  std::vector<Point> out;
  out.reserve(contour.size());
  for (const auto& p : contour) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return out;
}

// Fits a rectangle, scores it, grows it and fits a second one, because the grown outline need not
// have four corners. The cheap size test comes first, so specks are never scored.
void box_candidate(const cv::Mat& map, const std::vector<cv::Point>& contour, const DetectionPostProcessConfig& cfg,
                   const MapToImage& mapping, TextBoxes& out) {
  const std::vector<Point> points = to_float(contour);
  auto rect = min_area_rectangle(simplify_chain(points));
  if (!rect || rect->shorter_side < cfg.min_box_size) return;

  const std::vector<Point> corners(rect->corners.begin(), rect->corners.end());
  // Rectangle mode averages over the whole fitted box, background in its corners included;
  // otherwise only the traced outline counts.
  const std::vector<Point>& scored = cfg.box_score_mode == BoxScoreMode::Rectangle ? corners : points;
  const float score = polygon_score(map, scored, pixel_box(scored, map.cols, map.rows));
  if (score < cfg.box_threshold) return;

  const Polygon grown = unclip_polygon(corners, cfg.unclip_ratio);
  if (grown.empty()) return;
  auto second = min_area_rectangle(grown);
  // The limit is two pixels higher than before growing, so a box that barely grew is dropped.
  if (!second || second->shorter_side < cfg.min_box_size + 2.0f) return;

  // Polygons and scores are pushed together, so equal indexes belong to the same box.
  out.polygons.push_back(mapped({second->corners.begin(), second->corners.end()}, mapping));
  out.scores.push_back(score);
}

// Keeps the grown outline itself as the result; the rectangle is fitted only to measure its
// shorter side.
void polygon_candidate(const cv::Mat& map, const std::vector<cv::Point>& contour, const DetectionPostProcessConfig& cfg,
                       const MapToImage& mapping, TextBoxes& out) {
  if (contour.size() < 4) return;
  const std::vector<Point> kept = approximate_polygon(to_float(contour));
  if (kept.size() < 4) return;
  const float score = polygon_score(map, kept, pixel_box(kept, map.cols, map.rows));
  if (score < cfg.box_threshold) return;
  const Polygon grown = unclip_polygon(kept, cfg.unclip_ratio);
  if (grown.empty()) return;
  auto rect = min_area_rectangle(grown);
  if (!rect || rect->shorter_side < cfg.min_box_size + 2.0f) return;
  out.polygons.push_back(mapped(grown, mapping));
  out.scores.push_back(score);
}

float point_line_distance(Point p, Point a, Point b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float chord = std::sqrt(dx * dx + dy * dy);
  // Avoids dividing by zero when both ends of the chord coincide.
  if (chord == 0.0f) return 0.0f;
  return std::abs(dx * (p.y - a.y) - dy * (p.x - a.x)) / chord;
}

}  // namespace

cv::Mat threshold_probability_map(const cv::Mat& map, float score_threshold) {
  cv::Mat bitmap(map.rows, map.cols, CV_8UC1);
  auto row = [&](std::size_t y) {
    const float* src = map.ptr<float>(static_cast<int>(y));
    std::uint8_t* dst = bitmap.ptr<std::uint8_t>(static_cast<int>(y));
    // Strictly greater, so a pixel exactly at the threshold is background, and so is NaN.
    for (int x = 0; x < map.cols; ++x) dst[x] = src[x] > score_threshold ? 255 : 0;
  };
  if (map.rows >= kParallelMapRows) {
    parallel_for_each_index(static_cast<std::size_t>(map.rows), row);
  } else {
    for (int y = 0; y < map.rows; ++y) row(static_cast<std::size_t>(y));
  }
  return bitmap;
}

std::vector<std::vector<cv::Point>> trace_borders(const cv::Mat& bitmap) {
  std::vector<std::vector<cv::Point>> contours;
  if (bitmap.empty()) return contours;
  cv::Mat work = bitmap.clone();
  // RETR_LIST returns the borders of holes as well as outer ones, without nesting, so both become
  // candidates. CHAIN_APPROX_NONE keeps every border pixel, which gives simplify_chain the
  // single-pixel steps it relies on.
  cv::findContours(work, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
  // The border follower hands its list out newest first; the raster scan met them the other way round.
  std::reverse(contours.begin(), contours.end());
  return contours;
}

// Drops points where the direction does not change, comparing only the signs of the steps. That is
// exact for neighbouring pixels, whose steps are -1, 0 or 1: in (0,0), (1,0), (2,0) the middle one
// goes. With longer steps, different slopes could look alike.
std::vector<Point> simplify_chain(const std::vector<Point>& points) {
  const std::size_t n = points.size();
  std::vector<Point> kept;
  kept.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Adding n before subtracting keeps the unsigned index from wrapping at i = 0.
    const Point prev = points[(i + n - 1) % n];
    const Point next = points[(i + 1) % n];
    const Point p = points[i];
    const bool straight = sign(p.x - prev.x) == sign(next.x - p.x) && sign(p.y - prev.y) == sign(next.y - p.y);
    if (!straight) kept.push_back(p);
  }
  // A single pixel or a thin line can lose too many points, so the input is returned instead.
  return kept.size() >= 3 ? kept : points;
}

// Both ends are inclusive. On a map 100 wide, x from 3.2 to 99.5 gives 3 and 99, the ceiling of
// 100 being clamped to the last column.
PixelBox pixel_box(const std::vector<Point>& points, int map_width, int map_height) {
  const auto [min_x, min_y, max_x, max_y] = bounds_of(points);
  auto clamp_to = [](float v, int limit) {
    if (!(v > 0.0f)) return 0;
    return static_cast<int>(std::min(v, static_cast<float>(std::max(limit - 1, 0))));
  };
  return {clamp_to(std::floor(min_x), map_width), clamp_to(std::ceil(max_x), map_width),
          clamp_to(std::floor(min_y), map_height), clamp_to(std::ceil(max_y), map_height)};
}

// Averages the map inside the polygon by scan lines: each row finds where its centre line crosses
// the edges, sorts the crossings and fills between pairs. Crossings at 2 and 5 take in pixels 2, 3
// and 4. With no pixel covered the score is 0.
float polygon_score(const cv::Mat& map, const std::vector<Point>& polygon, const PixelBox& box) {
  const int rows = box.ymax - box.ymin + 1;
  if (rows <= 0 || polygon.empty()) return 0.0f;
  struct RowSum {
    float sum = 0.0f;
    long count = 0;
  };
  std::vector<RowSum> sums(static_cast<std::size_t>(rows));
  const std::size_t n = polygon.size();
  auto row = [&](std::size_t index) {
    const int r = box.ymin + static_cast<int>(index);
    const float y = static_cast<float>(r) + 0.5f;
    std::vector<float> crossings;
    for (std::size_t j = 0; j < n; ++j) {
      const Point a = polygon[j];
      const Point b = polygon[(j + 1) % n];
      // Each edge includes its lower y and excludes its higher one, so a vertex shared by two
      // edges going the same way counts once, and crossings stay paired. Horizontal edges never
      // match.
      if (((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) && std::abs(b.y - a.y) > kEpsilon) {
        crossings.push_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
      }
    }
    std::sort(crossings.begin(), crossings.end(), [](float a, float b) { return total_order_less(a, b); });
    const float* values = map.ptr<float>(r);
    RowSum s;
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const float right = std::fmin(crossings[k + 1], static_cast<float>(box.xmax + 1));
      const float left = std::fmax(crossings[k], static_cast<float>(box.xmin));
      const long l = truncate_unsigned(left);
      const long rt = truncate_unsigned(right);
      if (l >= box.xmin && l < rt && l < map.cols) {
        const long stop = std::min<long>(rt, map.cols);
        for (long x = l; x < stop; ++x) s.sum += values[x];
        s.count += stop - l;
      }
    }
    sums[index] = s;
  };
  const long pixels = static_cast<long>(box.xmax + 1 - box.xmin) * rows;
  // A box of 100 by 80 has 8000 pixels and runs in parallel; one of 100 by 79 does not.
  if (pixels > kParallelScorePixels) {
    parallel_for_each_index(sums.size(), row);
  } else {
    for (std::size_t i = 0; i < sums.size(); ++i) row(i);
  }
  float sum = 0.0f;
  long count = 0;
  // Row sums are added in row order after the loop, so float rounding is the same whether the rows
  // ran in parallel or not.
  for (const RowSum& s : sums) {
    sum += s.sum;
    count += s.count;
  }
  return count ? sum / static_cast<float>(count) : 0.0f;
}

std::vector<Point> approximate_polygon(const std::vector<Point>& points) {
  const std::size_t n = points.size();
  if (n < 3) return points;
  float perimeter = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = points[i];
    const Point b = points[(i + 1) % n];
    perimeter += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
  }
  const float epsilon = 0.002f * perimeter;
  std::vector<bool> keep(n, false);
  keep[0] = keep[n - 1] = true;
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n - 1}};
  int steps = 0;
  while (!stack.empty()) {
    const auto [a, b] = stack.back();
    stack.pop_back();
    if (steps++ >= kApproximationSteps) {
      for (std::size_t i = a; i <= b; ++i) keep[i] = true;
      break;
    }
    if (b - a < 2) continue;
    std::size_t far = a + 1;
    // Starts below any distance, so the first inner point is taken; on a tie the earlier one
    // stays.
    float far_distance = -1.0f;
    for (std::size_t i = a + 1; i < b; ++i) {
      const float d = point_line_distance(points[i], points[a], points[b]);
      if (d > far_distance) {
        far_distance = d;
        far = i;
      }
    }
    if (far_distance > epsilon) {
      keep[far] = true;
      // Shorter ranges have no inner point left to test.
      if (far - a >= 2) stack.push_back({a, far});
      if (b - far >= 2) stack.push_back({far, b});
    }
  }
  std::vector<Point> out;
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) out.push_back(points[i]);
  }
  return out;
}

TextBoxes extract_text_boxes(const cv::Mat& map, const DetectionPostProcessConfig& config, const MapToImage& mapping) {
  TextBoxes out;
  if (map.empty()) return out;
  cv::Mat bitmap = threshold_probability_map(map, config.score_threshold);
  // Dilation widens regions by one pixel on each side and can join close fragments. It affects
  // only the borders, as scores are read from the map.
  if (config.use_dilation) {
    cv::dilate(bitmap, bitmap, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
  }
  const auto contours = trace_borders(bitmap);
  // The limit counts contours looked at, not boxes accepted, so the order from trace_borders
  // decides which are left out.
  const std::size_t examined = std::min(config.max_candidates, contours.size());
  for (std::size_t i = 0; i < examined; ++i) {
    if (config.polygon_output) {
      polygon_candidate(map, contours[i], config, mapping, out);
    } else {
      box_candidate(map, contours[i], config, mapping, out);
    }
  }
  return out;
}

}  // namespace vantorel::ocr
