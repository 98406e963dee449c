// The detection and recognition stages around their models: synthetic models for shapes and
// failures, the real recogniser for reading crops into their slots.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "ocr_engine/pipeline/pipeline_builder.h"
#include "ocr_engine/pipeline/stage_config.h"
#include "tests/ocr_engine/test_support.h"

namespace vantorel::ocr {
namespace {

// Takes the name of a synthetic model and puts the detection settings of test::worker_detection()
// around it, so that the thresholds in the error texts below come from those settings.
TextDetectionAdapter synthetic_detector(const std::string& model) {
  auto built = build_text_detection(test::worker_detection(), std::nullopt, std::nullopt, test::synthetic_model(model));
  EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().text());
  return std::move(built).value();
}

// Takes a full model path, unlike sized_recogniser, which takes the name of a synthetic model. The
// default threshold of 0 keeps texts however low their confidence.
TextRecognitionAdapter recogniser(const std::string& model, float threshold = 0.0f) {
  auto lines = read_dictionary_lines(test::dictionary());
  TextRecognitionBuilder b;
  b.set_recognition_dictionary(lines.value());
  b.score_threshold = threshold;
  auto built = build_text_recognition(b, model);
  EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().text());
  return std::move(built).value();
}

// A recogniser over a synthetic model with a dictionary of `symbols` entries (plus the blank and
// the space the table adds), so that it fits a model scoring symbols + 2 classes.
TextRecognitionAdapter sized_recogniser(const std::string& model, std::size_t symbols, unsigned sessions = 1) {
  TextRecognitionBuilder b;
  // Options are set just for more than one session, so the single-session tests also cover a
  // builder without any.
  if (sessions > 1) {
    ModelSessionOptions o;
    o.parallel_sessions = sessions;
    b.set_recognition_session_options(o);
  }
  // Repeated lines keep their own table entries, so the same "x" can stand for every symbol; what
  // counts is the size, for example 318 + 2 = 320.
  b.set_recognition_dictionary(std::vector<std::string>(symbols, "x"));
  auto built = build_text_recognition(b, test::synthetic_model(model));
  EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().text());
  return std::move(built).value();
}

RegionCrop crop_of(RgbImage image, std::size_t region) {
  // The ratio has to be taken first, because the image is moved from on the next line. The polygon
  // is a unit square unrelated to the image's size, while the region number picks the slot that
  // the reading goes to.
  const float ratio = crop_aspect_ratio(image);
  return {0, Polygon{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, std::nullopt, share(std::move(image)), region, ratio};
}

TEST(TextDetectionStage, TinyImageBoxesKeepTheirPlace) {
  const TextDetectionAdapter stage = synthetic_detector("mean_detector.onnx");
  // A 31 × 10 image is padded onto a 32 × 32 canvas; the bright bar must come back at rows 3 to 7.
  RgbImage image(10, 31, CV_8UC3, cv::Scalar::all(0));
  // The bar covers columns 8 to 22 and rows 3 to 7, and the box must enclose it. Corner 0 is the
  // top left and corner 2 the bottom right.
  image(cv::Rect(8, 3, 15, 5)).setTo(cv::Scalar::all(255));
  auto detected = run_text_detection(stage, {share(image)});
  ASSERT_TRUE(detected.ok()) << detected.error().text();
  ASSERT_EQ(detected->size(), 1u);
  ASSERT_EQ((*detected)[0].size(), 1u);
  const Polygon& p = (*detected)[0][0].polygon;
  EXPECT_LE(p[0].y, 3.0f);
  EXPECT_GE(p[2].y, 7.0f);
  EXPECT_LE(p[0].x, 8.0f);
  EXPECT_GE(p[2].x, 22.0f);
  // The box is grown around the bar, but it must stay inside the 31 × 10 image and not reach into
  // the padding of the canvas.
  for (const Point& q : p) {
    EXPECT_LE(q.x, 31.0f);
    EXPECT_LE(q.y, 10.0f);
  }
}

TEST(TextDetectionStage, GroupsBySizeAndAnswersInInputOrder) {
  const TextDetectionAdapter stage = synthetic_detector("three_maps_detector.onnx");
  // The bar is 40 px high and spans the middle half of the width. Each image has it at another
  // height, so answers returned in batch order instead of input order would show.
  auto with_bar = [](int w, int h, int top) {
    RgbImage m(h, w, CV_8UC3, cv::Scalar::all(0));
    m(cv::Rect(w / 4, top, w / 2, 40)).setTo(cv::Scalar::all(255));
    return share(m);
  };
  // Two 1920 × 1080 images share one batch, the 800 × 600 one runs alone; the model's extra maps are ignored.
  auto detected =
      run_text_detection(stage, {with_bar(1920, 1080, 100), with_bar(800, 600, 400), with_bar(1920, 1080, 700)});
  ASSERT_TRUE(detected.ok()) << detected.error().text();
  ASSERT_EQ(detected->size(), 3u);
  const float tops[] = {100, 400, 700};  // the bars' centres lie 20 px lower
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ((*detected)[i].size(), 1u) << i;
    const Polygon& box = (*detected)[i][0].polygon;
    // The midpoint of two opposite corners stays put when a box grows evenly, so the check does
    // not depend on the unclip ratio. A bar with its top at 100 has its centre at 120, and the 3
    // px allow for scaling.
    EXPECT_NEAR((box[0].y + box[2].y) / 2, tops[i] + 20, 3.0f) << i;
  }
  // No images is a success with an empty list, not an error.
  auto none = run_text_detection(stage, {});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST(TextDetectionStage, FailureTextNamesTheThresholds) {
  const TextDetectionAdapter stage = synthetic_detector("plane_output.onnx");
  auto detected = run_text_detection(stage, {share(RgbImage(64, 64, CV_8UC3, cv::Scalar::all(0)))});
  ASSERT_FALSE(detected.ok());
  EXPECT_EQ(detected.error().text(),
            "adapter execution failed: TextDetectionAdapter: failed to detect text "
            "(score_threshold=0.15, box_threshold=0.35, unclip_ratio=1.8)");
  // The error is a chain: the stage with its thresholds, then the model, then the tensor's shape.
  // Each level is looked at separately so that wrapping cannot swallow the reason underneath.
  ASSERT_NE(detected.error().cause(), nullptr);
  EXPECT_EQ(detected.error().cause()->text(), "inference failed in model 'DB': failed to convert output to 4D array");
  EXPECT_EQ(detected.error().cause()->cause()->text(),
            "invalid input: Expected 4D tensor, got 3D with shape [1, 64, 64]");
}

TEST(TextRecognitionStage, BatchWidthAndInputFill) {
  TextRecognitionAdapter stage;
  // Widths follow from a height of 48. The first crop needs 100 / 30 * 48 = 160 columns and is
  // raised to the minimum of 320, the second needs 20 * 48 = 960 and sets the width for its whole
  // batch, and the third would need 4800 and is capped at 3200.
  RgbImage narrow(30, 100, CV_8UC3), ratio20(10, 200, CV_8UC3), ratio100(10, 1000, CV_8UC3);
  EXPECT_EQ(recognition_batch_width(stage, {&narrow}), 320u);
  EXPECT_EQ(recognition_batch_width(stage, {&narrow, &ratio20}), 960u);
  EXPECT_EQ(recognition_batch_width(stage, {&ratio100}), 3200u);

  RgbImage red(30, 100, CV_8UC3, cv::Scalar(255, 0, 0));
  std::vector<float> input(3 * 48 * 320, 7.0f);
  std::fill(input.begin(), input.end(), 0.0f);
  fill_recognition_input(red, 48, 320, input.data());
  // The input is planar, one 48 × 320 plane per colour, in the order blue, green, red although the
  // image is stored red first. A value of 255 becomes 1 and 0 becomes -1, so the padding value 0
  // lies midway between them.
  const std::size_t plane = 48 * 320;
  for (std::size_t y : {0u, 47u}) {
    EXPECT_EQ(input[0 * plane + y * 320 + 0], -1.0f);    // blue
    EXPECT_EQ(input[1 * plane + y * 320 + 159], -1.0f);  // green
    EXPECT_EQ(input[2 * plane + y * 320 + 159], 1.0f);   // red
    EXPECT_EQ(input[2 * plane + y * 320 + 160], 0.0f);   // padding after ceil(160.0) columns
    EXPECT_EQ(input[0 * plane + y * 320 + 319], 0.0f);
  }

  // A crop wider than the cap is squeezed to the batch width.
  std::vector<float> wide(3 * 48 * 3200, 0.0f);
  fill_recognition_input(RgbImage(10, 1000, CV_8UC3, cv::Scalar(255, 255, 255)), 48, 3200, wide.data());
  // At its own ratio the crop would need 4800 columns. White in the last column, 3199, shows that
  // it was squeezed rather than cut short or padded.
  EXPECT_EQ(wide[3199], 1.0f);
}

TEST(TextRecognitionStage, BatchesOfTheGivenSize) {
  // Narrow crops make 320-wide batches, which this model scores as 320 classes.
  const TextRecognitionAdapter stage = sized_recogniser("plane_output.onnx", 318);
  std::vector<RegionCrop> crops;
  // The widths vary from 20 to 26, so the crops have different ratios while their batches all stay
  // at the minimum width of 320.
  for (std::size_t i = 0; i < 130; ++i)
    crops.push_back(crop_of(RgbImage(10, 20 + static_cast<int>(i % 7), CV_8UC3, cv::Scalar::all(1)), i));
  // The caller sizes the slots beforehand, one list per image and one slot per region; recognition
  // fills them in place and does not add any.
  std::vector<RegionSlots> slots(1, RegionSlots(130));
  ASSERT_TRUE(recognize_text_regions(stage, std::nullopt, crops, slots, 1).ok());
  // No batch size was given, so this fixes the range of the default: full batches of 44 to 64
  // crops split 130 into three, while 43 would need four and 65 two.
  EXPECT_EQ(last_recognition_timings().batches, 3u);
  for (const auto& slot : slots[0]) {
    ASSERT_TRUE(slot.has_value());
    EXPECT_TRUE(slot->confidence.has_value());
    EXPECT_TRUE(slot->text);
  }

  std::vector<RegionSlots> one_by_one(1, RegionSlots(5));
  std::vector<RegionCrop> five(crops.begin(), crops.begin() + 5);
  ASSERT_TRUE(recognize_text_regions(stage, 1, five, one_by_one, 1).ok());
  EXPECT_EQ(last_recognition_timings().batches, 5u);

  // Without crops the call succeeds and leaves the slots empty.
  std::vector<RegionSlots> untouched(1, RegionSlots(2));
  ASSERT_TRUE(recognize_text_regions(stage, std::nullopt, {}, untouched, 1).ok());
  EXPECT_FALSE(untouched[0][0].has_value());

  // A crop whose indices lie outside the slot lists is dropped without error.
  std::vector<RegionSlots> small(1, RegionSlots(1));
  ASSERT_TRUE(recognize_text_regions(stage, std::nullopt, {crop_of(RgbImage(10, 20, CV_8UC3), 3)}, small, 1).ok());
  EXPECT_FALSE(small[0][0].has_value());
}

// The model flattens each crop's input, and 3 * 48 * 320 = 46080, so there is no time axis to
// decode along. The error stands for the whole batch and gives its size.
TEST(TextRecognitionStage, TwoDimensionalOutputFailsTheBatch) {
  const TextRecognitionAdapter stage = recogniser(test::synthetic_model("flat_output.onnx"));
  std::vector<RegionSlots> slots(1, RegionSlots(2));
  auto status = recognize_text_regions(
      stage, std::nullopt, {crop_of(RgbImage(10, 20, CV_8UC3), 0), crop_of(RgbImage(10, 30, CV_8UC3), 1)}, slots, 1);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().text(),
            "adapter execution failed: TextRecognitionAdapter: forward (batch_size=2, return_word_box=false)");
  ASSERT_NE(status.error().cause(), nullptr);
  EXPECT_EQ(status.error().cause()->text(),
            "invalid input: CRNN: expected 3D output (batch, time, vocab), got shape [2, 46080]");
}

TEST(TextRecognitionStage, SessionsSideBySideFillTheSameSlots) {
  const TextRecognitionAdapter one = sized_recogniser("plane_output.onnx", 318);
  const TextRecognitionAdapter three = sized_recogniser("plane_output.onnx", 318, 3);
  ASSERT_EQ(three.model.sessions.size(), 3u);
  std::vector<RegionCrop> crops;
  // The grey level rises by 6 per crop, up to 39 * 6 = 234, so that the inputs differ from one
  // another and a reading put into the wrong slot has a chance to show.
  for (std::size_t i = 0; i < 40; ++i) {
    crops.push_back(
        crop_of(RgbImage(10, 20 + static_cast<int>(i % 9), CV_8UC3, cv::Scalar::all(static_cast<double>(i * 6))), i));
  }
  std::vector<RegionSlots> serial(1, RegionSlots(40)), side_by_side(1, RegionSlots(40));
  // The single session gives the reference. The same 40 crops in batches of 4 make ten batches for
  // the three sessions to share, and the results are compared exactly.
  ASSERT_TRUE(recognize_text_regions(one, 4, crops, serial, 1).ok());
  ASSERT_TRUE(recognize_text_regions(three, 4, crops, side_by_side, 1).ok());
  for (std::size_t i = 0; i < 40; ++i) {
    ASSERT_TRUE(side_by_side[0][i].has_value()) << i;
    EXPECT_EQ(*side_by_side[0][i]->text, *serial[0][i]->text) << i;
    EXPECT_EQ(*side_by_side[0][i]->confidence, *serial[0][i]->confidence) << i;
  }
}

// Sizes have to match in both directions, since class numbers are used directly as table indices.
// With symbols = 100 the table has 102 entries against 320 classes, and the stage reports that
// instead of dropping the symbols it cannot name. Too few rows would leave some crops without
// scores of their own.
TEST(TextRecognitionStage, ModelAnswersThatDoNotFitAreErrors) {
  struct Case {
    const char* name;
    std::string model;
    std::size_t symbols;
    std::size_t crops;
    std::string cause;
  };
  const std::vector<Case> cases = {
      // The application's dictionary (6625 entries) against a model scoring 320 classes.
      {"dictionary larger than the model", "plane_output.onnx", 6623, 1,
       "invalid input: CRNN: the dictionary has 6625 symbols but the model scores 320 classes per step"},
      {"dictionary smaller than the model", "plane_output.onnx", 100, 1,
       "invalid input: CRNN: the dictionary has 102 symbols but the model scores 320 classes per step"},
      {"fewer rows than crops", "first_row_output.onnx", 318, 3,
       "invalid input: CRNN: the model returned 1 rows for a batch of 3 crops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextRecognitionAdapter stage = sized_recogniser(c.model, c.symbols);
    std::vector<RegionCrop> crops;
    for (std::size_t i = 0; i < c.crops; ++i)
      crops.push_back(crop_of(RgbImage(10, 20, CV_8UC3, cv::Scalar::all(9)), i));
    std::vector<RegionSlots> slots(1, RegionSlots(c.crops));
    auto status = recognize_text_regions(stage, std::nullopt, crops, slots, 1);
    ASSERT_FALSE(status.ok());
    // The outer error describes the batch, so the reason for the mismatch is looked for in its
    // cause.
    ASSERT_NE(status.error().cause(), nullptr);
    EXPECT_EQ(status.error().cause()->text(), c.cause);
  }
}

TEST(TextRecognitionStage, SortsByRatioButFillsEachCropsOwnSlot) {
  const TextRecognitionAdapter stage = recogniser(test::recognition_model());
  const std::vector<std::string> words = {"wonderful", "ox", "at", "keyboard"};
  std::vector<RegionCrop> crops;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The widths come to 195, 62, 62 and 176, an order that is sorted neither up nor down. Filling
    // slots by sorted position would therefore put a word in the wrong place.
    const int width = 24 + 19 * static_cast<int>(words[i].size());
    crops.push_back(crop_of(test::render_lines(width, 40, {{words[i], 6, 30, 26}}), i));
  }
  std::vector<RegionSlots> slots(1, RegionSlots(words.size()));
  ASSERT_TRUE(recognize_text_regions(stage, std::nullopt, crops, slots, 1).ok());
  for (std::size_t i = 0; i < words.size(); ++i) {
    ASSERT_TRUE(slots[0][i].has_value());
    // One wrong character is forgiven, but a swap is not: even the closest pair, "ox" and "at",
    // lies two edits apart.
    EXPECT_LE(test::edit_distance(test::fold(*slots[0][i]->text), words[i]), 1u) << *slots[0][i]->text;
  }

  // Above the confidence threshold nothing is left: the texts empty, the confidences kept.
  const TextRecognitionAdapter strict = recogniser(test::recognition_model(), 1.0f);
  std::vector<RegionSlots> strict_slots(1, RegionSlots(words.size()));
  ASSERT_TRUE(recognize_text_regions(strict, std::nullopt, crops, strict_slots, 1).ok());
  // A filled slot with empty text means the crop was read and rejected, which differs from a slot
  // that was not reached and holds no value.
  for (const auto& slot : strict_slots[0]) {
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(*slot->text, "");
    EXPECT_GT(*slot->confidence, 0.0f);
  }
}

}  // namespace
}  // namespace vantorel::ocr
