#include <gtest/gtest.h>

#include <cmath>

#include "ocr_engine/detection/detection_postprocess.h"
#include "ocr_engine/detection/min_area_rect.h"
#include "ocr_engine/detection/unclip.h"

namespace vantorel::ocr {
namespace {

DetectionPostProcessConfig application_config() {
  DetectionPostProcessConfig c;
  c.max_candidates = 1000;
  c.score_threshold = 0.15f;
  c.box_threshold = 0.35f;
  c.unclip_ratio = 1.6f;
  return c;
}

cv::Mat map_with(int w, int h, const std::vector<std::pair<cv::Rect, float>>& blobs) {
  cv::Mat map(h, w, CV_32F, cv::Scalar(0.0f));
  for (const auto& [rect, value] : blobs) map(rect).setTo(value);
  return map;
}

MapToImage identity(int w, int h) { return {1.0f, 1.0f, static_cast<float>(w), static_cast<float>(h)}; }

TEST(Threshold, StrictlyAboveOnly) {
  cv::Mat map = (cv::Mat_<float>(1, 4) << 0.15f, 0.150001f, std::nanf(""), 1.0f);
  const cv::Mat bits = threshold_probability_map(map, 0.15f);
  EXPECT_EQ(bits.at<std::uint8_t>(0, 0), 0);
  EXPECT_EQ(bits.at<std::uint8_t>(0, 1), 255);
  EXPECT_EQ(bits.at<std::uint8_t>(0, 2), 0);
  EXPECT_EQ(bits.at<std::uint8_t>(0, 3), 255);

  // A map exactly at the threshold everywhere yields nothing; so does a large one (parallel rows).
  EXPECT_TRUE(extract_text_boxes(cv::Mat(100, 100, CV_32F, cv::Scalar(0.15f)), application_config(), identity(100, 100))
                  .polygons.empty());
}

TEST(ExtractTextBoxes, TinyBlobsAndThinLinesGiveNothing) {
  const auto cfg = application_config();
  EXPECT_TRUE(extract_text_boxes(map_with(20, 20, {{{5, 5, 1, 1}, 0.9f}}), cfg, identity(20, 20)).polygons.empty());
  EXPECT_TRUE(extract_text_boxes(map_with(40, 20, {{{5, 5, 20, 1}, 0.9f}}), cfg, identity(40, 20)).polygons.empty());
  EXPECT_TRUE(extract_text_boxes(map_with(40, 20, {{{5, 5, 5, 2}, 0.9f}}), cfg, identity(40, 20)).polygons.empty());
}

TEST(ExtractTextBoxes, BlobGrowsAndComesOutInCornerOrder) {
  const auto cfg = application_config();
  // A 40 × 12 blob at (20, 30) on a 100 × 80 map, mapped onto a 200 × 160 image.
  const cv::Mat map = map_with(100, 80, {{{20, 30, 40, 12}, 0.9f}});
  const TextBoxes boxes = extract_text_boxes(map, cfg, {2.0f, 2.0f, 200.0f, 160.0f});
  ASSERT_EQ(boxes.polygons.size(), 1u);
  EXPECT_NEAR(boxes.scores[0], 0.9f, 1e-5f);
  const Polygon& p = boxes.polygons[0];
  ASSERT_EQ(p.size(), 4u);
  // Traced border 39 × 11 grown by d = 429 × 1.6 / 100 ≈ 6.86 to about 52.7 × 24.7.
  EXPECT_LT(p[0].x, p[1].x);  // top-left, top-right
  EXPECT_LT(p[0].y, p[3].y);  // top-left above bottom-left
  EXPECT_LT(p[1].y, p[2].y);  // top-right above bottom-right
  EXPECT_LT(p[3].x, p[2].x);  // bottom-left, bottom-right
  EXPECT_NEAR(p[1].x - p[0].x, 2 * 52.7f, 3.0f);
  EXPECT_NEAR(p[3].y - p[0].y, 2 * 24.7f, 3.0f);
  EXPECT_NEAR((p[0].x + p[2].x) / 2, 2 * 39.5f, 1.5f);
  EXPECT_NEAR((p[0].y + p[2].y) / 2, 2 * 35.5f, 1.5f);
  for (const Point& q : p) {
    EXPECT_EQ(q.x, std::round(q.x));
    EXPECT_EQ(q.y, std::round(q.y));
  }
}

TEST(ExtractTextBoxes, BoxAtTheRightEdgeReachesTheImageWidth) {
  const TextBoxes boxes =
      extract_text_boxes(map_with(60, 30, {{{30, 10, 30, 10}, 0.9f}}), application_config(), identity(60, 30));
  ASSERT_EQ(boxes.polygons.size(), 1u);
  EXPECT_EQ(boxes.polygons[0][1].x, 60.0f);
  EXPECT_EQ(boxes.polygons[0][2].x, 60.0f);
}

TEST(ExtractTextBoxes, ScoreBoundary) {
  auto cfg = application_config();
  cfg.box_threshold = 0.5f;
  EXPECT_EQ(extract_text_boxes(map_with(60, 40, {{{10, 10, 30, 10}, 0.5f}}), cfg, identity(60, 40)).polygons.size(),
            1u);
  EXPECT_EQ(extract_text_boxes(map_with(60, 40, {{{10, 10, 30, 10}, 0.4999f}}), cfg, identity(60, 40)).polygons.size(),
            0u);
}

TEST(ExtractTextBoxes, MaxCandidatesCountsTracedBordersInRasterOrder) {
  auto cfg = application_config();
  // The lower blob first in memory order, the upper one further right: the upper one is met first.
  const cv::Mat map = map_with(100, 60, {{{10, 35, 30, 10}, 0.9f}, {{50, 5, 30, 10}, 0.9f}});
  const TextBoxes both = extract_text_boxes(map, cfg, identity(100, 60));
  ASSERT_EQ(both.polygons.size(), 2u);
  EXPECT_LT(both.polygons[0][0].y, both.polygons[1][0].y);

  cfg.max_candidates = 1;
  const TextBoxes first = extract_text_boxes(map, cfg, identity(100, 60));
  ASSERT_EQ(first.polygons.size(), 1u);
  EXPECT_LT(first.polygons[0][0].y, 20.0f);

  // The first border is examined even when it is rejected: a weak upper blob uses up the only candidate.
  const cv::Mat weak_first = map_with(100, 60, {{{50, 5, 30, 10}, 0.2f}, {{10, 35, 30, 10}, 0.9f}});
  EXPECT_TRUE(extract_text_boxes(weak_first, cfg, identity(100, 60)).polygons.empty());
}

TEST(TraceBorders, RasterDiscoveryOrderWithHoles) {
  cv::Mat bits(30, 40, CV_8UC1, cv::Scalar(0));
  bits(cv::Rect(25, 2, 10, 6)).setTo(255);   // met first (row 2)
  bits(cv::Rect(2, 10, 20, 15)).setTo(255);  // ring: outer border met at row 10 ...
  bits(cv::Rect(7, 15, 10, 5)).setTo(0);     // ... and its hole at row 15
  bits(cv::Rect(30, 12, 5, 5)).setTo(255);   // met at row 12, before the hole
  const auto contours = trace_borders(bits);
  ASSERT_EQ(contours.size(), 4u);
  auto top_of = [](const std::vector<cv::Point>& c) {
    int top = c[0].y;
    for (const auto& p : c) top = std::min(top, p.y);
    return top;
  };
  EXPECT_EQ(top_of(contours[0]), 2);
  EXPECT_EQ(top_of(contours[1]), 10);
  EXPECT_EQ(top_of(contours[2]), 12);
  EXPECT_EQ(top_of(contours[3]), 14);  // the hole's border pixels lie just above it
}

TEST(MinAreaRectangle, CornersAndDegenerates) {
  EXPECT_FALSE(min_area_rectangle({{0, 0}, {1, 1}}).has_value());
  EXPECT_FALSE(min_area_rectangle({{0, 0}, {5, 0}, {10, 0}}).has_value());  // a straight line

  // An axis-aligned rectangle: the left pair has equal x and the order still ends TL, TR, BR, BL.
  auto upright = min_area_rectangle({{10, 20}, {50, 20}, {50, 30}, {10, 30}});
  ASSERT_TRUE(upright.has_value());
  EXPECT_EQ(upright->shorter_side, 10.0f);
  EXPECT_EQ(upright->corners[0], (Point{10, 20}));
  EXPECT_EQ(upright->corners[1], (Point{50, 20}));
  EXPECT_EQ(upright->corners[2], (Point{50, 30}));
  EXPECT_EQ(upright->corners[3], (Point{10, 30}));

  // A diamond (rotated square of side √2 · 10).
  auto diamond = min_area_rectangle({{10, 0}, {20, 10}, {10, 20}, {0, 10}});
  ASSERT_TRUE(diamond.has_value());
  EXPECT_NEAR(diamond->shorter_side, 14.142136f, 1e-4f);
}

TEST(SimplifyChain, StraightRunsKeepTheirEnds) {
  const std::vector<Point> square = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
  EXPECT_EQ(simplify_chain(square), (std::vector<Point>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
  const std::vector<Point> line = {{0, 0}, {1, 0}, {2, 0}};
  EXPECT_EQ(simplify_chain(line), line);
}

TEST(Unclip, GrowsByAreaOverPerimeter) {
  const Polygon rect = {{0, 0}, {39, 0}, {39, 11}, {0, 11}};
  const Polygon grown = unclip_polygon(rect, 1.6f);
  ASSERT_GE(grown.size(), 4u);
  auto r = min_area_rectangle(grown);
  ASSERT_TRUE(r.has_value());
  const float d = 429.0f * 1.6f / 100.0f;
  EXPECT_NEAR(r->shorter_side, 11.0f + 2 * d, 0.1f);
  // Orientation does not matter: the reversed polygon grows outward too.
  const Polygon reversed(rect.rbegin(), rect.rend());
  EXPECT_NEAR(min_area_rectangle(unclip_polygon(reversed, 1.6f))->shorter_side, 11.0f + 2 * d, 0.1f);

  EXPECT_TRUE(unclip_polygon({{0, 0}, {5, 0}, {10, 0}}, 1.6f).empty());  // no area
  EXPECT_EQ(unclip_polygon({{0, 0}, {5, 5}}, 1.6f).size(), 2u);          // returned unchanged
  EXPECT_TRUE(unclip_polygon(rect, 0.0f).empty());                       // zero distance
}

TEST(PolygonScore, CountsPixelsWhoseCentresAreInside) {
  cv::Mat map(10, 10, CV_32F);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) map.at<float>(y, x) = static_cast<float>(x);
  }
  const std::vector<Point> square = {{2, 2}, {5, 2}, {5, 5}, {2, 5}};
  const PixelBox box = pixel_box(square, 10, 10);
  EXPECT_EQ(box.xmin, 2);
  EXPECT_EQ(box.xmax, 5);
  // Columns 2, 3, 4 on rows 2, 3, 4: mean 3.
  EXPECT_FLOAT_EQ(polygon_score(map, square, box), 3.0f);
}

TEST(ApproximatePolygon, KeepsCornersAndEnds) {
  std::vector<Point> chain;
  for (int x = 0; x <= 20; ++x) chain.push_back({static_cast<float>(x), 0});
  for (int y = 1; y <= 10; ++y) chain.push_back({20, static_cast<float>(y)});
  for (int x = 19; x >= 0; --x) chain.push_back({static_cast<float>(x), 10});
  const auto kept = approximate_polygon(chain);
  EXPECT_EQ(kept.front(), chain.front());
  EXPECT_EQ(kept.back(), chain.back());
  EXPECT_EQ(kept.size(), 4u);
}

}  // namespace
}  // namespace vantorel::ocr
