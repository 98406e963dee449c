// The pipeline run over synthetic models: the mean detector reads bright bars as text lines,
// the plane recogniser gives every crop a row, the classifiers follow the image's colour.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "ocr_engine/pipeline/pipeline_run.h"
#include "tests/ocr_engine/test_support.h"

namespace vantorel::ocr {
namespace {

// A dictionary of 318 lines fits the plane recogniser's 320 classes for narrow crops.
struct Dictionary {
  test::TempFile file{[] {
    std::string text;
    for (int i = 0; i < 318; ++i) text += "x\n";
    return text;
  }()};
};

OcrPipelineBuilder synthetic_builder(const Dictionary& dictionary, const char* detector = "mean_detector.onnx") {
  OcrPipelineBuilder b;
  b.detection_model_path = test::synthetic_model(detector);
  b.recognition_model_path = test::synthetic_model("plane_output.onnx");
  b.dictionary_path = dictionary.file.path();
  b.detection_options = test::worker_detection();
  return b;
}

OcrPipeline build(OcrPipelineBuilder b) {
  auto built = build_ocr_pipeline(std::move(b));
  EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().text());
  return std::move(built).value();
}

// Dark page with bright bars (the detector's text), each short enough for a 320-wide batch once
// its crop is cut to the bar's rows.
RgbImage page_with_bars(int width, int height, const std::vector<cv::Rect>& bars, cv::Scalar background = {0, 0, 0}) {
  RgbImage page(height, width, CV_8UC3, background);
  for (const cv::Rect& bar : bars) page(bar).setTo(cv::Scalar(255, 255, 255));
  return page;
}

cv::Rect2f bounds(const Polygon& polygon) {
  float l = polygon[0].x, t = polygon[0].y, r = l, b = t;
  for (const Point& p : polygon) {
    l = std::min(l, p.x);
    t = std::min(t, p.y);
    r = std::max(r, p.x);
    b = std::max(b, p.y);
  }
  return {l, t, r - l, b - t};
}

TEST(PipelineRun, TheApplicationsCase) {
  Dictionary dictionary;
  const OcrPipeline pipeline = build(synthetic_builder(dictionary));
  // Bars given bottom first come back in reading order.
  auto run = run_ocr_pipeline(pipeline, {page_with_bars(400, 300, {{40, 200, 120, 24}, {40, 60, 150, 24}})});
  ASSERT_TRUE(run.ok()) << run.error().text();
  ASSERT_EQ(run.value().size(), 1u);
  const PipelineImageResult& result = run.value()[0];
  EXPECT_EQ(*result.name, "image_0");
  EXPECT_EQ(result.index, 0u);
  EXPECT_FALSE(result.orientation_angle.has_value());
  EXPECT_EQ(result.rectified_image, nullptr);
  ASSERT_EQ(result.regions.size(), 2u);
  EXPECT_LT(bounds(result.regions[0].polygon).y, 100.0f);
  EXPECT_GT(bounds(result.regions[1].polygon).y, 150.0f);
  for (const PipelineRegion& region : result.regions) {
    EXPECT_TRUE(region.confidence.has_value());
    EXPECT_TRUE(region.text);  // present even when empty: the run never filters
    EXPECT_FALSE(region.line_angle.has_value());
  }

  // A page with nothing on it still has its result; an empty list is refused.
  auto blank = run_ocr_pipeline(pipeline, {page_with_bars(64, 64, {}), page_with_bars(200, 100, {{20, 30, 100, 20}})});
  ASSERT_TRUE(blank.ok());
  EXPECT_TRUE(blank.value()[0].regions.empty());
  EXPECT_EQ(blank.value()[1].regions.size(), 1u);
  EXPECT_EQ(*blank.value()[1].name, "image_1");
  auto none = run_ocr_pipeline(pipeline, {});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().text(),
            "invalid input: Validation failed in OCR Pipeline: field 'images' expected non-empty slice, but got 'empty "
            "slice'");
}

TEST(PipelineRun, GroupThatFailsIsRetriedPageByPage) {
  Dictionary dictionary;
  // This detector takes one page per call: the group of three fails, each page alone succeeds.
  const OcrPipeline single = build(synthetic_builder(dictionary, "single_page_detector.onnx"));
  std::vector<RgbImage> pages;
  for (int i = 0; i < 3; ++i) pages.push_back(page_with_bars(200, 100, {{20, 20 + 10 * i, 100, 20}}));
  auto run = run_ocr_pipeline(single, pages);
  ASSERT_TRUE(run.ok()) << run.error().text();
  ASSERT_EQ(run.value().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(run.value()[i].regions.size(), 1u);
    const cv::Rect2f found = bounds(run.value()[i].regions[0].polygon);
    EXPECT_NEAR(found.y + found.height / 2, 30 + 10 * i, 3.0f);  // the bar's centre: the box is grown around it
  }

  // A detector that fails on every page: the run fails with the single page's error.
  const OcrPipeline broken = build(synthetic_builder(dictionary, "plane_output.onnx"));
  auto failed = run_ocr_pipeline(broken, pages);
  ASSERT_FALSE(failed.ok());
  auto alone = run_text_detection(broken.detection, {share(pages[0])});
  ASSERT_FALSE(alone.ok());
  EXPECT_EQ(failed.error().text(), alone.error().text());
}

TEST(PipelineRun, TurnedPagesAreMappedBackIntoTheInput) {
  Dictionary dictionary;
  OcrPipelineBuilder b = synthetic_builder(dictionary);
  b.document_orientation_model_path = test::synthetic_model("page_classifier.onnx");
  const OcrPipeline turned = build(b);
  // A green page reads as class 1: turned a quarter counter-clockwise for detection. The bar
  // lies across the input's top right; its region must come back there.
  const cv::Rect bar{700, 40, 200, 30};
  const RgbImage input = page_with_bars(1000, 500, {bar}, cv::Scalar(0, 255, 0));
  auto run = run_ocr_pipeline(turned, {input});
  ASSERT_TRUE(run.ok()) << run.error().text();
  const PipelineImageResult& result = run.value()[0];
  ASSERT_TRUE(result.orientation_angle.has_value());
  EXPECT_EQ(*result.orientation_angle, 90.0f);
  ASSERT_EQ(result.regions.size(), 1u);
  const cv::Rect2f found = bounds(result.regions[0].polygon);
  // Detection grows a box around its text: compare centres, and the orientation of the box.
  EXPECT_NEAR(found.x + found.width / 2, bar.x + bar.width / 2.0f, 3.0f);
  EXPECT_NEAR(found.y + found.height / 2, bar.y + bar.height / 2.0f, 3.0f);
  EXPECT_GT(found.width, found.height);
  EXPECT_EQ(result.source_image->size(), input.size());

  // Rectified after the turn: the angle is kept, the points stay those of the rectified page.
  b.rectifier_model_path = test::synthetic_model("rectifier_identity.onnx");
  const OcrPipeline rectified = build(b);
  auto rectified_run = run_ocr_pipeline(rectified, {input});
  ASSERT_TRUE(rectified_run.ok()) << rectified_run.error().text();
  const PipelineImageResult& r = rectified_run.value()[0];
  EXPECT_EQ(*r.orientation_angle, 90.0f);
  ASSERT_NE(r.rectified_image, nullptr);
  EXPECT_EQ(r.rectified_image->size(), cv::Size(500, 1000));
  ASSERT_EQ(r.regions.size(), 1u);
  EXPECT_GT(bounds(r.regions[0].polygon).height,
            bounds(r.regions[0].polygon).width);  // still upright in the turned page
}

TEST(PipelineRun, TextLineOrientationTurnsUpsideDownCrops) {
  Dictionary dictionary;
  OcrPipelineBuilder b = synthetic_builder(dictionary);
  b.text_line_orientation_model_path = test::synthetic_model("line_classifier.onnx");
  const OcrPipeline pipeline = build(b);
  // White bars read as class 1 (180°).
  auto run = run_ocr_pipeline(pipeline, {page_with_bars(300, 200, {{20, 20, 120, 24}, {20, 120, 130, 24}})});
  ASSERT_TRUE(run.ok()) << run.error().text();
  ASSERT_EQ(run.value()[0].regions.size(), 2u);
  for (const PipelineRegion& region : run.value()[0].regions) {
    ASSERT_TRUE(region.line_angle.has_value());
    EXPECT_EQ(*region.line_angle, 180.0f);
  }
}

}  // namespace
}  // namespace vantorel::ocr
