// From the detector's probability map of one image to scored text regions in image pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "ocr_engine/geometry.h"

namespace vantorel::ocr {

enum class BoxScoreMode : std::uint8_t { Rectangle = 0, Contour = 1 };

struct DetectionPostProcessConfig {
  std::size_t max_candidates = 1000;
  float score_threshold = 0.3f;
  float box_threshold = 0.6f;
  float unclip_ratio = 2.0f;
  float min_box_size = 3.0f;
  BoxScoreMode box_score_mode = BoxScoreMode::Rectangle;
  bool polygon_output = false;
  bool use_dilation = false;
};

// Where the map's coordinates go: multiplied by (sx, sy), rounded, clamped to the image.
struct MapToImage {
  float sx = 1.0f;
  float sy = 1.0f;
  float image_width = 0.0f;
  float image_height = 0.0f;
};

struct TextBoxes {
  std::vector<Polygon> polygons;  // four corners (TL, TR, BR, BL) in box output
  std::vector<float> scores;
};

// `map` is an Hm × Wm CV_32F matrix (any row stride). Never fails; unusable candidates are skipped.
TextBoxes extract_text_boxes(const cv::Mat& map, const DetectionPostProcessConfig& config, const MapToImage& mapping);

// 255 where the probability is strictly above the threshold, else 0 (NaN gives 0).
cv::Mat threshold_probability_map(const cv::Mat& map, float score_threshold);

// Borders of the white areas in raster discovery order, each in tracing order.
std::vector<std::vector<cv::Point>> trace_borders(const cv::Mat& bitmap);

// Drops the points inside straight runs (same step sign in x and y on both sides); keeps all
// points when fewer than three would remain.
std::vector<Point> simplify_chain(const std::vector<Point>& points);

// Inclusive pixel box of a point set, clamped to the map.
struct PixelBox {
  int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
PixelBox pixel_box(const std::vector<Point>& points, int map_width, int map_height);

// Mean probability of the pixels whose centres' scanlines fall inside the polygon.
float polygon_score(const cv::Mat& map, const std::vector<Point>& polygon, const PixelBox& box);

// Douglas-Peucker on the open chain, epsilon 0.002 × the closed perimeter.
std::vector<Point> approximate_polygon(const std::vector<Point>& points);

}  // namespace vantorel::ocr
