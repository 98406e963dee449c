/*
 * Checks how images are sized before text detection, and the triangle filter that resamples them.
 * Target sizes come from a side limit and are then rounded to multiples of 32. Very small images
 * are first padded onto a larger canvas, and that canvas is what gets resized.
 */
#include <gtest/gtest.h>

#include "ocr_engine/detection/detection_resize.h"
#include "ocr_engine/image/triangle_resize.h"
#include "ocr_engine/pipeline/stage_config.h"

namespace vantorel::ocr {
namespace {

DetectionResizeConfig application_config() {
  DetectionResizeConfig c;
  c.side_limit = 960;
  c.side_limit_mode = SideLimitMode::LongerCapped;
  c.max_side_length = 4000;
  return c;
}

TEST(DetectionResize, TargetSizes) {
  struct Case {
    std::uint32_t w, h;
    SideLimitMode mode;
    std::uint32_t tw, th;
  };
  // 1920 × 1080 is halved to 960 × 540, and 540 / 32 = 16.9 rounds to 17, giving 544. Rounding
  // also goes down, as 300 becomes 288, but not below 32. ShorterUp scales 100 × 2000 by 9.6 to
  // 960 × 19200; the 4000 cap shrinks that to 200 × 4000, and 200 rounds to 192.
  const std::vector<Case> cases = {
      {1920, 1080, SideLimitMode::LongerCapped, 960, 544}, {1366, 768, SideLimitMode::LongerCapped, 960, 544},
      {3840, 2160, SideLimitMode::LongerCapped, 960, 544}, {500, 300, SideLimitMode::LongerCapped, 512, 288},
      {32, 32, SideLimitMode::LongerCapped, 32, 32},       {40, 32, SideLimitMode::LongerCapped, 32, 32},
      {20, 100, SideLimitMode::LongerCapped, 32, 96},      {100, 2000, SideLimitMode::LongerCapped, 64, 960},
      {800, 600, SideLimitMode::LongerCapped, 800, 608},   {500, 300, SideLimitMode::ShorterUp, 1600, 960},
      {100, 2000, SideLimitMode::ShorterUp, 192, 4000},    {480, 240, SideLimitMode::LongerScaled, 960, 480},
  };
  for (const auto& c : cases) {
    auto config = application_config();
    config.side_limit_mode = c.mode;
    const TargetSize t = detection_target_size(c.w, c.h, config);
    EXPECT_EQ(t.width, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(t.height, c.th) << c.w << "x" << c.h;
  }
}

TEST(DetectionResize, TinyImagesArePaddedOntoABlackCanvas) {
  RgbImage tiny(10, 10, CV_8UC3, cv::Scalar::all(200));
  const DetectionInput padded = resize_for_detection(tiny, application_config());
  EXPECT_EQ(padded.image.cols, 32);
  EXPECT_EQ(padded.image.rows, 32);
  EXPECT_EQ(padded.original_width, 10.0f);
  EXPECT_EQ(padded.original_height, 10.0f);
  EXPECT_EQ(padded.canvas_width, 32.0f);
  EXPECT_EQ(padded.image.at<cv::Vec3b>(5, 5), cv::Vec3b(200, 200, 200));
  EXPECT_EQ(padded.image.at<cv::Vec3b>(20, 20), cv::Vec3b(0, 0, 0));

  // The sides sum to 60, so the height is padded to 32 while the width stays 40. Rounding then
  // takes the 40 down to 32, so the canvas and the final image differ.
  const DetectionInput wide = resize_for_detection(RgbImage(20, 40, CV_8UC3, cv::Scalar::all(9)), application_config());
  EXPECT_EQ(wide.canvas_width, 40.0f);
  EXPECT_EQ(wide.canvas_height, 32.0f);
  EXPECT_EQ(wide.image.cols, 32);
  EXPECT_EQ(wide.image.rows, 32);

  const DetectionInput tall =
      resize_for_detection(RgbImage(100, 20, CV_8UC3, cv::Scalar::all(9)), application_config());
  EXPECT_EQ(tall.canvas_width, 20.0f);  // 20 + 100 > 63: not padded
  EXPECT_EQ(tall.image.cols, 32);
  EXPECT_EQ(tall.image.rows, 96);
}

TEST(TriangleResize, KeepsFlatColoursAndAveragesWhenShrinking) {
  RgbImage flat(30, 50, CV_8UC3, cv::Scalar(10, 100, 250));
  // Flat colour must survive exactly in both directions, edges included, which holds only if the
  // filter weights are normalised for each output pixel.
  const RgbImage smaller = resize_triangle(flat, 17, 9);
  const RgbImage larger = resize_triangle(flat, 123, 77);
  for (const RgbImage* m : {&smaller, &larger}) {
    for (int y = 0; y < m->rows; ++y) {
      for (int x = 0; x < m->cols; ++x) ASSERT_EQ(m->at<cv::Vec3b>(y, x), cv::Vec3b(10, 100, 250));
    }
  }
  // Halving a 1-pixel checkerboard gives its mean grey: every source pixel counts.
  RgbImage board(8, 8, CV_8UC3);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) board.at<cv::Vec3b>(y, x) = (x + y) % 2 ? cv::Vec3b(255, 255, 255) : cv::Vec3b(0, 0, 0);
  }
  // Widened for halving, the triangle weighs four neighbouring pixels 1/8, 3/8, 3/8, 1/8. Odd and
  // even positions get half each, so the result is near 127.5. Only inner pixels are checked,
  // since the border cuts the filter short.
  const RgbImage half = resize_triangle(board, 4, 4);
  for (int y = 1; y < 3; ++y) {
    for (int x = 1; x < 3; ++x) EXPECT_NEAR(half.at<cv::Vec3b>(y, x)[0], 128, 2);
  }
}

}  // namespace
}  // namespace vantorel::ocr
