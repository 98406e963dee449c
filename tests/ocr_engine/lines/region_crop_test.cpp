#include <gtest/gtest.h>

#include "ocr_engine/lines/region_crop.h"

namespace vantorel::ocr {
namespace {

// Every pixel carries its own coordinates: (x, y, x + y) modulo 256.
RgbImage coordinate_image(int w, int h) {
  RgbImage m(h, w, CV_8UC3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) m.at<cv::Vec3b>(y, x) = cv::Vec3b(x % 256, y % 256, (x + y) % 256);
  }
  return m;
}

TEST(CropTextRegion, AxisAlignedCopies) {
  const RgbImage image = coordinate_image(200, 100);
  for (const Polygon& p :
       {Polygon{{10, 10}, {110, 10}, {110, 40}, {10, 40}}, Polygon{{10, 10}, {10, 40}, {110, 40}, {110, 10}}}) {
    auto crop = crop_text_region(image, p);
    ASSERT_TRUE(crop.ok());
    EXPECT_EQ(crop->cols, 100);
    EXPECT_EQ(crop->rows, 30);
    EXPECT_EQ(crop->at<cv::Vec3b>(0, 0), image.at<cv::Vec3b>(10, 10));
    EXPECT_EQ(crop->at<cv::Vec3b>(29, 99), image.at<cv::Vec3b>(39, 109));
  }
  // Tall axis-aligned rectangles are never turned.
  auto tall = crop_text_region(image, {{20, 10}, {40, 10}, {40, 70}, {20, 70}});
  ASSERT_TRUE(tall.ok());
  EXPECT_EQ(tall->cols, 20);
  EXPECT_EQ(tall->rows, 60);
}

TEST(CropTextRegion, QuadrilateralSizeAndTurn) {
  const RgbImage image = coordinate_image(200, 100);
  auto skewed = crop_text_region(image, {{0, 10}, {100, 0}, {110, 30}, {10, 40}});
  ASSERT_TRUE(skewed.ok()) << skewed.error().text();
  EXPECT_EQ(skewed->cols, 100);  // round(100.4988)
  EXPECT_EQ(skewed->rows, 32);   // round(31.6228)

  // A slightly skewed 20 × 30 quadrilateral is straightened and turned to 30 × 20; 20 × 29 is not.
  auto turned = crop_text_region(image, {{50, 20}, {70, 20.01f}, {70, 50}, {50, 50}});
  ASSERT_TRUE(turned.ok());
  EXPECT_EQ(turned->cols, 30);
  EXPECT_EQ(turned->rows, 20);
  auto kept = crop_text_region(image, {{50, 20}, {70, 20.01f}, {70, 49}, {50, 49}});
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->cols, 20);
  EXPECT_EQ(kept->rows, 29);
}

TEST(CropTextRegion, WarpReproducesAnExactRectangle) {
  // A quadrilateral that is an upright rectangle in a different point order than the copy test
  // goes through the warp; integer corners sample pixels exactly.
  const RgbImage image = coordinate_image(120, 60);
  auto crop = crop_text_region(image, {{10, 10}, {50, 10.0f}, {10, 30}, {50, 30}});
  ASSERT_TRUE(crop.ok());
  ASSERT_EQ(crop->cols, 40);
  ASSERT_EQ(crop->rows, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(crop->at<cv::Vec3b>(y, x), image.at<cv::Vec3b>(10 + y, 10 + x)) << x << "," << y;
  }
}

TEST(CropTextRegion, Failures) {
  const RgbImage image = coordinate_image(200, 100);
  auto empty = crop_text_region(image, {});
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().text(), "image processing failed: Empty bounding box");
  ASSERT_NE(empty.error().cause(), nullptr);
  EXPECT_EQ(empty.error().cause()->text(), "Image processing failed");

  EXPECT_EQ(crop_text_region(image, {{-50, 10}, {-10, 12}, {-10, 40}, {-50, 40}}).error().text(),
            "invalid input: Invalid crop region");
  EXPECT_EQ(crop_text_region(image, {{10, -20}, {50, -20}, {30, -5}}).error().text(),
            "image processing failed: Invalid crop region: (10, 0) to (50, 0)");
  // The bounding box covers column 9 and rows 10 to 13, but top and bottom edges are under half a pixel.
  EXPECT_EQ(crop_text_region(image, {{9.9f, 10}, {10.1f, 10}, {10.05f, 14}, {9.95f, 14}}).error().text(),
            "invalid input: Invalid crop dimensions");
}

TEST(CropTextRegion, OtherPointCountsCopyTheBoundingBox) {
  const RgbImage image = coordinate_image(200, 100);
  auto five = crop_text_region(image, {{10, 10}, {60, 12}, {70, 30}, {40, 45}, {12, 35}});
  ASSERT_TRUE(five.ok());
  EXPECT_EQ(five->cols, 60);
  EXPECT_EQ(five->rows, 35);
  EXPECT_EQ(five->at<cv::Vec3b>(0, 0), image.at<cv::Vec3b>(10, 10));
}

TEST(WarpPerspective, FarOutsideTakesTheNearestEdgePixel) {
  const RgbImage sub = coordinate_image(10, 10);
  // Translation by (−20, −20): every output pixel maps far above and left of the image.
  const Matrix3 shift{1, 0, -20, 0, 1, -20, 0, 0, 1};
  std::vector<std::uint8_t> row(3 * 4);
  warp_perspective(sub, shift, 0, 4, row.data());
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(row[3 * x], 0);
    EXPECT_EQ(row[3 * x + 1], 0);
  }
}

TEST(SolvePerspective, IdentityAndScale) {
  auto m = solve_perspective_transform({Point{0, 0}, {4, 0}, {4, 2}, {0, 2}}, {Point{0, 0}, {8, 0}, {8, 6}, {0, 6}});
  ASSERT_TRUE(m.ok());
  EXPECT_NEAR((*m)[0], 2.0f, 1e-5f);
  EXPECT_NEAR((*m)[4], 3.0f, 1e-5f);
  EXPECT_NEAR((*m)[6], 0.0f, 1e-6f);
  EXPECT_EQ((*m)[8], 1.0f);
  EXPECT_FALSE(
      solve_perspective_transform({Point{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {Point{0, 0}, {1, 0}, {1, 1}, {0, 1}}).ok());
}

}  // namespace
}  // namespace vantorel::ocr
