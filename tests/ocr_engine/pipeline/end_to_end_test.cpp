// Detection, reading order, crop and recognition on rendered text with the real models.
#include <gtest/gtest.h>

#include <algorithm>

#include "ocr_engine/lines/reading_order.h"
#include "ocr_engine/lines/region_crop.h"
#include "ocr_engine/pipeline/app_settings.h"
#include "ocr_engine/pipeline/pipeline_builder.h"
#include "tests/ocr_engine/test_support.h"

namespace vantorel::ocr {
namespace {

// The engine exactly as the application's worker builds it.
OcrPipelineBuilder worker_builder() {
  return application_pipeline_builder(test::detection_model(), test::recognition_model(), test::dictionary());
}

// Detection, reading order, crops and recognition of one image.
std::vector<PipelineRegion> read_image(const OcrPipeline& pipeline, const RgbImage& image) {
  // Detection works on a list of images. Only one is passed, so its regions are in entry 0 of the
  // result.
  auto detected = run_text_detection(pipeline.detection, {share(image)});
  EXPECT_TRUE(detected.ok()) << (detected.ok() ? "" : detected.error().text());
  // EXPECT does not leave the function, so this return keeps the failed result from being read.
  // The caller then stops at its own check of the region count.
  if (!detected) return {};
  std::vector<Polygon> polygons;
  for (const auto& r : detected.value()[0]) polygons.push_back(r.polygon);
  // Ordering comes before cropping, so that the index i below is also the region's place in
  // reading order.
  polygons = order_regions(pipeline.text_kind, polygons);
  std::vector<RegionCrop> crops;
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    auto crop = crop_text_region(image, polygons[i]);
    // A region that cannot be cropped is skipped without renumbering the rest: its slot stays
    // empty and is left out when the slots are collected.
    if (!crop) continue;
    // The ratio is taken before the crop is moved into the shared image, since a moved-from crop
    // no longer has dependable dimensions.
    const float ratio = crop_aspect_ratio(crop.value());
    crops.push_back({0, polygons[i], std::nullopt, share(std::move(crop).value()), i, ratio});
  }
  // One list for the single image, with a slot for every polygon including those whose crop
  // failed, so each i is a valid index.
  std::vector<RegionSlots> slots(1, RegionSlots(polygons.size()));
  auto status = recognize_text_regions(pipeline.recognition, pipeline.region_batch_size, std::move(crops), slots, 1);
  EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error().text());
  std::vector<PipelineRegion> regions;
  for (auto& slot : slots[0]) {
    if (slot) regions.push_back(std::move(*slot));
  }
  return regions;
}

struct Bounds {
  float top, bottom, left, right;
};
Bounds bounds(const Polygon& p) {
  // Starting from the first point requires a polygon with at least one point. The result is the
  // upright box around it, even when the polygon is tilted.
  Bounds b{p[0].y, p[0].y, p[0].x, p[0].x};
  for (const Point& q : p) {
    b.top = std::min(b.top, q.y);
    b.bottom = std::max(b.bottom, q.y);
    b.left = std::min(b.left, q.x);
    b.right = std::max(b.right, q.x);
  }
  return b;
}

// The pipeline is built once and shared by the tests of this suite, which pass it on as const.
class EndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto built = build_ocr_pipeline(worker_builder());
    // A failed ASSERT leaves only this setup function and pipeline_ stays null, which is why each
    // test checks the pointer before using it.
    ASSERT_TRUE(built.ok()) << built.error().text();
    pipeline_ = new OcrPipeline(std::move(built).value());
  }
  static void TearDownTestSuite() {
    delete pipeline_;
    pipeline_ = nullptr;
  }
  static OcrPipeline* pipeline_;
};
OcrPipeline* EndToEnd::pipeline_ = nullptr;

TEST_F(EndToEnd, FindsEveryLineAndReadsItsWords) {
  ASSERT_NE(pipeline_, nullptr);
  const std::vector<test::RenderedLine> lines = {
      {"The quick brown fox jumps over the lazy dog", 40, 60, 30}, {"Vantorel reads text on the device", 40, 130, 26},
      {"Invoice 2024-118 total 1,250.00 EUR", 60, 200, 24},        {"Hello World", 40, 290, 44},
      {"small print at the bottom of the page", 40, 350, 18},
  };
  const RgbImage image = test::render_lines(1000, 400, lines);
  const auto regions = read_image(*pipeline_, image);
  // The detector may split a line into several regions, so the count may exceed the number of
  // lines. The pieces are joined again below.
  ASSERT_GE(regions.size(), lines.size());

  for (const auto& line : lines) {
    // The regions whose vertical centre lies inside the rendered line, in reading order.
    const float top = static_cast<float>(line.baseline - line.height);
    const float bottom = static_cast<float>(line.baseline + line.height / 4);
    std::string read;
    for (const auto& region : regions) {
      const Bounds b = bounds(region.polygon);
      const float centre = (b.top + b.bottom) / 2;
      if (centre >= top && centre <= bottom) read += *region.text + " ";
    }
    // The tolerance is one edit per word, counted as spaces plus one: the first line has 8 spaces,
    // so up to 9 edits pass.
    const std::size_t words = static_cast<std::size_t>(std::count(line.text.begin(), line.text.end(), ' ') + 1);
    EXPECT_LE(test::edit_distance(test::fold(read), test::fold(line.text)), words)
        << "expected \"" << line.text << "\", read \"" << read << "\"";
  }
  for (const auto& region : regions) {
    ASSERT_EQ(region.polygon.size(), 4u);
    EXPECT_TRUE(region.confidence.has_value());
    EXPECT_FALSE(region.word_boxes.has_value());
    // The upper limits are the page's edges, 1000 and 400, not the last pixel indices 999 and 399.
    for (const Point& p : region.polygon) {
      EXPECT_GE(p.x, 0.0f);
      EXPECT_LE(p.x, 1000.0f);
      EXPECT_GE(p.y, 0.0f);
      EXPECT_LE(p.y, 400.0f);
    }
  }
}

TEST_F(EndToEnd, ReadsLightTextOnDarkBackground) {
  ASSERT_NE(pipeline_, nullptr);
  const std::vector<test::RenderedLine> lines = {{"Settings and preferences", 30, 50, 28, {230, 230, 230}}};
  const RgbImage image = test::render_lines(500, 80, lines, {40, 44, 52});
  const auto regions = read_image(*pipeline_, image);
  ASSERT_GE(regions.size(), 1u);
  std::string read;
  for (const auto& r : regions) read += *r.text + " ";
  // Three edits for three words, the same allowance as in the test above.
  EXPECT_LE(test::edit_distance(test::fold(read), test::fold(lines[0].text)), 3u) << read;
}

}  // namespace
}  // namespace vantorel::ocr
