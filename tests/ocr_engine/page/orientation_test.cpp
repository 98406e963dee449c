// The orientation classifier and the page steps before detection, on synthetic models whose
// answer follows the image's colour (make_models.py).
#include <gtest/gtest.h>

#include <cmath>

#include "ocr_engine/page/document_preprocess.h"
#include "ocr_engine/page/orientation_classifier.h"
#include "tests/ocr_engine/test_support.h"

namespace vantorel::ocr {
namespace {

// Channel 0 is red. The page model answers class 0 for red, 1 for green, 2 for white and 3 for
// black, so a fill colour chooses the angle 0, 90, 180 or 270 in the tests below.
const cv::Scalar kRed(255, 0, 0), kGreen(0, 255, 0), kWhite(255, 255, 255), kBlack(0, 0, 0);

// cv::Mat takes rows before columns, hence the swapped order. A width of 0 gives an empty image,
// which the slot test relies on.
RgbImage filled(int width, int height, cv::Scalar colour) { return RgbImage(height, width, CV_8UC3, colour); }

// ASSERT macros need a function returning void, so a failed build is recorded with EXPECT and its
// error text.
OrientationClassifierAdapter page_stage() {
  auto built = build_document_orientation(std::nullopt, test::synthetic_model("page_classifier.onnx"));
  EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().text());
  return std::move(built).value();
}

TEST(OrientationClassifier, RanksScoresBestFirst) {
  struct Case {
    std::vector<float> row;
    std::size_t k;
    std::vector<std::size_t> ids;
  };
  const float nan = std::nanf("");
  const std::vector<Case> cases = {
      {{0.2f, 0.7f, 0.7f, 0.1f}, 4, {1, 2, 0, 3}},  // ties keep the lower index first
      {{0.2f, 0.7f}, 9, {1, 0}},                    // k above the class count keeps all
      {{nan, 0.5f, 0.1f}, 2, {1, 2}},               // NaN never ranks above a number
  };
  for (const Case& c : cases) {
    auto ranked = rank_scores(c.row, c.k);
    ASSERT_TRUE(ranked.ok());
    EXPECT_EQ(ranked.value(), c.ids);
  }
  // Each call breaks one rule only: a valid row with k of 0, then a usable k with no scores.
  EXPECT_EQ(rank_scores({0.5f}, 0).error().text(), "invalid input: k must be greater than 0");
  EXPECT_EQ(rank_scores({}, 2).error().text(), "invalid input: Empty prediction vector");
}

TEST(OrientationClassifier, PreparesShortSideAndDirectInputs) {
  const OrientationClassifierAdapter page = page_stage();
  // 1000 × 500: resized to 512 × 256, then the centre 224 × 224 from (144, 16). A column
  // marker at source x = 500 lands at 256 − 144 = 112 in the cut.
  RgbImage wide = filled(1000, 500, kBlack);
  // Two columns are marked because the resize shrinks by 1000 / 512 = 1.953. The centre of resized
  // column 256 falls at 256.5 × 1.953 − 0.5 = 500.48, between source columns 500 and 501, so
  // blending the two neighbours still gives white.
  wide.col(500).setTo(kWhite);
  wide.col(501).setTo(kWhite);
  const RgbImage cut = prepare_classifier_image(page.classifier, wide);
  ASSERT_EQ(cut.cols, 224);
  ASSERT_EQ(cut.rows, 224);
  // The marker only has to be bright, which leaves room for interpolation. Column 20 of the cut is
  // resized column 164, near source column 320, far enough from the marker to stay exactly black.
  EXPECT_GT(cut.at<cv::Vec3b>(100, 112)[0], 100);
  EXPECT_EQ(cut.at<cv::Vec3b>(100, 20)[0], 0);
  // An image smaller than the cut must still fill it: 10 × 10 has to be enlarged first, or there
  // would be no 224 × 224 centre to take.
  EXPECT_EQ(prepare_classifier_image(page.classifier, filled(10, 10, kRed)).size(), cv::Size(224, 224));

  auto line = build_text_line_orientation(std::nullopt, test::synthetic_model("line_classifier.onnx"));
  ASSERT_TRUE(line.ok());
  // cv::Size is width first, so the line model's input is 160 wide and 80 high. A crop of 300 × 40
  // must come out at that size whatever its own proportions.
  EXPECT_EQ(prepare_classifier_image(line.value().classifier, filled(300, 40, kRed)).size(), cv::Size(160, 80));
}

TEST(OrientationClassifier, EveryImageKeepsItsOwnSlot) {
  const OrientationClassifierAdapter page = page_stage();
  // The middle image has no width. If it were dropped from the result, green's answer would move
  // to index 1 and callers matching results to images by position would give it to the wrong page.
  auto result = classify_orientation(
      page.classifier, {filled(30, 20, kRed), filled(0, 20, kRed), filled(40, 10, kGreen)}, page.labels, page.topk);
  ASSERT_TRUE(result.ok()) << result.error().text();
  const ClassifierResult& r = result.value();
  ASSERT_EQ(r.class_ids.size(), 3u);
  EXPECT_EQ(r.class_ids[0].front(), 0u);
  EXPECT_TRUE(r.class_ids[1].empty());  // the empty image: no class, but its slot
  EXPECT_EQ(r.class_ids[2].front(), 1u);
  EXPECT_EQ(r.class_ids[2].size(), 4u);
  ASSERT_TRUE(r.labels.has_value());
  EXPECT_EQ((*r.labels)[2].front(), "90");

  // Two names for four classes: the others are named by index; no names, no labels.
  auto short_labels = classify_orientation(page.classifier, {filled(8, 8, kBlack)}, {"up", "left"}, 4);
  ASSERT_TRUE(short_labels.ok());
  // Black ranks class 3 first, an index past the two names given, so the fallback name is built
  // from the index.
  EXPECT_EQ((*short_labels.value().labels)[0].front(), "class_3");
  auto unnamed = classify_orientation(page.classifier, {filled(8, 8, kBlack)}, {}, 1);
  ASSERT_TRUE(unnamed.ok());
  EXPECT_FALSE(unnamed.value().labels.has_value());
}

TEST(OrientationClassifier, FailuresAreReported) {
  const OrientationClassifierAdapter page = page_stage();
  // A ranking that cannot be made is an error, not an empty success.
  auto no_k = classify_orientation(page.classifier, {filled(8, 8, kRed)}, page.labels, 0);
  ASSERT_FALSE(no_k.ok());
  // The ranking error reaches the caller as it is, whereas the model output errors below are
  // wrapped and keep the detail in their cause.
  EXPECT_EQ(no_k.error().text(), "invalid input: k must be greater than 0");

  struct Case {
    const char* model;
    std::string cause;
  };
  // Both models answer with something that is not a 2D float array: the first has the wrong
  // element type, the second the wrong number of dimensions.
  const std::vector<Case> cases = {
      {"int64_first.onnx", "invalid input: Expected f32 tensor, got i64"},
      {"three_outputs.onnx", "invalid input: Expected 2D tensor, got 4D with shape [1, 3, 224, 224]"},
  };
  for (const Case& c : cases) {
    ClassifierModelConfig config;
    config.resize_short_side = 256;
    auto model = build_classifier_model(config, test::synthetic_model(c.model));
    // Building succeeds for both models, so an unusable output shows up only when an image is
    // classified.
    ASSERT_TRUE(model.ok());
    auto result = classify_orientation(model.value(), {filled(300, 200, kRed)}, {}, 4);
    ASSERT_FALSE(result.ok()) << c.model;
    EXPECT_EQ(result.error().text(), "inference failed in model 'PP-LCNet': failed to convert output to 2D array");
    // The outer text is the same for both models and only the cause tells them apart. The pointer
    // is checked with ASSERT because the next line dereferences it.
    ASSERT_NE(result.error().cause(), nullptr);
    EXPECT_EQ(result.error().cause()->text(), c.cause);
  }
}

TEST(DocumentOrientation, TurnsThePageByItsClass) {
  const OrientationClassifierAdapter page = page_stage();
  struct Case {
    cv::Scalar colour;
    float angle;
    cv::Size size;
    cv::Point probe;   // in the turned page
    cv::Point source;  // the source pixel it must hold
  };
  // For a page of 1000 × 500, a quarter turn counter-clockwise sends (x, y) to (y, 999 − x), so
  // (999, 0) lands at (0, 0). The half turn sends it to (999 − x, 499 − y). The 270 case is a
  // clockwise quarter turn to (499 − y, x), which puts (0, 0) at (499, 0). Both quarter turns swap
  // width and height.
  const std::vector<Case> cases = {
      {kGreen, 90.0f, {500, 1000}, {0, 0}, {999, 0}},
      {kWhite, 180.0f, {1000, 500}, {0, 0}, {999, 499}},
      {kBlack, 270.0f, {500, 1000}, {499, 0}, {0, 0}},
      {kRed, 0.0f, {1000, 500}, {7, 3}, {7, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    RgbImage image = filled(1000, 500, c.colour);
    // The marked pixels lie near the page's edge, outside the centre cut checked above, so the
    // mark does not disturb the colour that decides the class.
    image.at<cv::Vec3b>(c.source) = cv::Vec3b(1, 2, 3);
    const SharedRgbImage source = share(image);
    auto oriented = correct_document_orientation(page, source);
    ASSERT_TRUE(oriented.ok()) << oriented.error().text();
    ASSERT_TRUE(oriented.value().angle.has_value());
    EXPECT_EQ(*oriented.value().angle, c.angle);
    EXPECT_EQ(oriented.value().image->size(), c.size);
    EXPECT_EQ(oriented.value().image->at<cv::Vec3b>(c.probe), cv::Vec3b(1, 2, 3));
    EXPECT_EQ(source->at<cv::Vec3b>(c.source), cv::Vec3b(1, 2, 3));  // the input stays as it was
  }
}

UVDocRectifierAdapter rectifier(const char* model) {
  auto built = build_rectifier(std::nullopt, test::synthetic_model(model));
  EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().text());
  return std::move(built).value();
}

TEST(DocumentRectification, ReplacesThePageAtItsOwnSize) {
  // The three channel values differ, so an exchange of red and blue would show as 60 and 10 in the
  // wrong places.
  const SharedRgbImage page = share(filled(1000, 800, cv::Scalar(10, 200, 60)));
  auto rectified = rectify_document(rectifier("rectifier_identity.onnx"), page);
  ASSERT_TRUE(rectified.ok()) << rectified.error().text();
  const RgbImage& out = *rectified.value();
  ASSERT_EQ(out.size(), cv::Size(1000, 800));
  const cv::Vec3b pixel = out.at<cv::Vec3b>(400, 500);
  // The model's blue-first planes come back as red, green, blue; v / 255 × 255 may truncate by one.
  EXPECT_NEAR(pixel[0], 10, 1);
  EXPECT_NEAR(pixel[1], 200, 1);
  EXPECT_NEAR(pixel[2], 60, 1);

  struct Case {
    const char* model;
    std::string cause;
  };
  // One model returns a single plane instead of three, the other two pages for one input. Both
  // load without error and fail when the page is run through them, under the same outer text, so
  // the cause identifies the failure.
  const std::vector<Case> cases = {
      {"rectifier_one_plane.onnx",
       "configuration: Failed to postprocess rectification output: invalid input: Expected 3 channels (RGB)"},
      {"rectifier_two_pages.onnx", "invalid input: Mismatched rectification batch sizes: predictions=2, originals=1"},
  };
  for (const Case& c : cases) {
    auto failed = rectify_document(rectifier(c.model), page);
    ASSERT_FALSE(failed.ok()) << c.model;
    EXPECT_EQ(failed.error().text(), "adapter execution failed: UVDocRectifierAdapter: model forward (batch_size=1)");
    ASSERT_NE(failed.error().cause(), nullptr);
    EXPECT_EQ(failed.error().cause()->text(), c.cause);
  }
}

}  // namespace
}  // namespace vantorel::ocr
