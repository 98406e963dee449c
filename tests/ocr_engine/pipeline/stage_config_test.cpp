/*
 * Checks how pipeline settings become built stages, from the presets for a text kind through
 * option checks to the finished pipeline. Most builder tests start from a configuration that
 * builds, change a few fields and look at the resulting error or stage values. Several set two or
 * more faults at once, because the error that comes back shows which check runs first. The
 * successful builds load real or synthetic models and compare the values stored in each stage, so
 * a changed default shows up here.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "ocr_engine/pipeline/pipeline_builder.h"
#include "ocr_engine/pipeline/stage_config.h"
#include "tests/ocr_engine/test_support.h"

namespace vantorel::ocr {
namespace {

// Sets only the model paths, the dictionary and the detection options. Every call returns a fresh
// builder, so a test can spoil fields without affecting another.
OcrPipelineBuilder valid_builder() {
  OcrPipelineBuilder b;
  b.detection_model_path = test::detection_model();
  b.recognition_model_path = test::recognition_model();
  b.dictionary_path = test::dictionary();
  b.detection_options = test::worker_detection();
  return b;
}

TEST(DetectionPresets, ByTextKind) {
  const auto seal = detection_preset(std::string("seal"));
  EXPECT_EQ(seal.side_limit, 736u);
  EXPECT_EQ(seal.side_limit_mode, SideLimitMode::ShorterUp);
  EXPECT_EQ(seal.score_threshold, 0.2f);
  EXPECT_EQ(seal.box_threshold, 0.6f);
  EXPECT_EQ(seal.unclip_ratio, 0.5f);

  // The kind is matched with exact case: "Seal" is not the seal kind and gets the general limit of
  // 960 instead of 736.
  const auto capital = detection_preset(std::string("Seal"));
  EXPECT_EQ(capital.side_limit, 960u);
  EXPECT_EQ(capital.box_threshold, 0.6f);

  // The table preset has a lower box threshold than the seal preset, 0.4 against 0.6, and a larger
  // unclip ratio, 2.0 against 0.5.
  const auto table = detection_preset(std::string("table"));
  EXPECT_EQ(table.box_threshold, 0.4f);
  EXPECT_EQ(table.score_threshold, 0.3f);
  EXPECT_EQ(table.unclip_ratio, 2.0f);

  const auto general = detection_preset(std::nullopt);
  EXPECT_EQ(general.side_limit, 960u);
  EXPECT_EQ(general.side_limit_mode, SideLimitMode::LongerCapped);
  EXPECT_EQ(general.max_side_length, 4000u);
  EXPECT_EQ(general.max_candidates, 1000u);

  // Given options without limit or mode still take the seal defaults.
  const auto resize = effective_resize_config(test::worker_detection(), std::string("seal"));
  EXPECT_EQ(resize.side_limit, 736u);
  EXPECT_EQ(resize.side_limit_mode, SideLimitMode::ShorterUp);
}

TEST(DetectionOptionChecks, Table) {
  struct Case {
    float score, box, unclip;
    std::size_t candidates;
    const char* message;  // null: accepted
  };
  // The first row shows that the limits themselves are accepted: 0 and 1 for the thresholds, 0 for
  // the unclip ratio, 1 for the candidates. In the third row both thresholds are out of range and
  // the score threshold is the one reported. NaN is refused as a score threshold but accepted as
  // an unclip ratio, since NaN does not compare as less than 0.
  const std::vector<Case> cases = {
      {0.0f, 1.0f, 0.0f, 1, nullptr},
      {0.15f, 1.01f, 1.6f, 1000, "configuration: invalid configuration: box_threshold must be between 0 and 1"},
      {1.5f, 1.01f, 1.6f, 1000, "configuration: invalid configuration: score_threshold must be between 0 and 1"},
      {std::nanf(""), 0.5f, 1.6f, 1000,
       "configuration: invalid configuration: score_threshold must be between 0 and 1"},
      {0.15f, 0.35f, -0.1f, 1000, "configuration: invalid configuration: unclip_ratio must be at least 0"},
      {0.15f, 0.35f, std::nanf(""), 1000, nullptr},
      {0.15f, 0.35f, 1.6f, 0, "configuration: invalid configuration: max_candidates must be at least 1"},
  };
  for (const auto& c : cases) {
    TextDetectionOptions o;
    o.score_threshold = c.score;
    o.box_threshold = c.box;
    o.unclip_ratio = c.unclip;
    o.max_candidates = c.candidates;
    // The check returns the failure itself, so an empty optional means the options were accepted.
    auto failure = check_detection_options(o);
    if (c.message) {
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->text(), c.message);
    } else {
      // The streamed text is evaluated only when the expectation fails, and then the optional
      // holds a failure, so it is not read while empty.
      EXPECT_FALSE(failure.has_value()) << failure->text();
    }
  }
}

TEST(PipelineBuilder, BatchSizeChecksComeFirst) {
  auto b = valid_builder();
  // Three faults at once: a missing dictionary, an image batch of 0 and a region batch of 5000.
  // Only the image batch is reported, so sizes are checked before the dictionary is read, and the
  // image batch before the region batch.
  b.dictionary_path = "/nonexistent/dict.txt";
  b.image_batch_size = 0;
  b.region_batch_size = 5000;
  auto built = build_ocr_pipeline(b);
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().text(),
            "invalid input: Validation failed in OcrPipelineBuilder: field 'image_batch_size' expected 1..=4096, but "
            "got '0'");
  // The range includes its upper end: 4096 passes and 4097 is the first value refused.
  EXPECT_TRUE(validate_batch_size("region_batch_size", 4096).ok());
  EXPECT_EQ(validate_batch_size("region_batch_size", 4097).error().text(),
            "invalid input: Validation failed in OcrPipelineBuilder: field 'region_batch_size' expected 1..=4096, but "
            "got '4097'");
}

TEST(PipelineBuilder, FailuresInBuildOrder) {
  // A missing dictionary is reported even when the models are missing too.
  auto b = valid_builder();
  b.dictionary_path = "/nonexistent/dict.txt";
  b.detection_model_path = "/nonexistent/det.onnx";
  EXPECT_EQ(
      build_ocr_pipeline(b).error().text(),
      "invalid input: Failed to read character dictionary from '/nonexistent/dict.txt': No such file or directory");

  auto missing_det = valid_builder();
  missing_det.detection_model_path = "/nonexistent/det.onnx";
  auto det = build_ocr_pipeline(missing_det);
  ASSERT_FALSE(det.ok());
  // The error kind tells the faults apart in the cases that follow: ModelLoad stands for a missing
  // model file, ConfigError for a refused option.
  EXPECT_EQ(det.error().kind(), ErrorKind::ModelLoad);

  // A bad detection option is reported before a missing recognition model.
  auto bad_option = valid_builder();
  bad_option.detection_options->max_candidates = 0;
  bad_option.recognition_model_path = "/nonexistent/rec.onnx";
  // With both faults present, ConfigError shows that the detection options are checked before the
  // recognition model is loaded.
  EXPECT_EQ(build_ocr_pipeline(bad_option).error().kind(), ErrorKind::ConfigError);

  auto bad_recognition = valid_builder();
  // The initialiser gives the maximum text length first and the score threshold second. Here the
  // length of 25 is valid and 1.5 is not; the next case turns this round with a length of 0 and a
  // valid threshold.
  bad_recognition.recognition_options = TextRecognitionOptions{25, 1.5f};
  EXPECT_EQ(build_ocr_pipeline(bad_recognition).error().text(),
            "configuration: invalid configuration: score_threshold must be between 0 and 1");
  bad_recognition.recognition_options = TextRecognitionOptions{0, 0.0f};
  EXPECT_EQ(build_ocr_pipeline(bad_recognition).error().text(),
            "configuration: invalid configuration: max_text_length must be at least 1");

  // The optional stages are built from their models: a missing rectification model is
  // reported before a bad detection option, a missing text-line model after it.
  auto missing_rectifier = valid_builder();
  missing_rectifier.rectifier_model_path = "/nonexistent/uvdoc.onnx";
  // This same option fault is used in both cases, so the differing error kinds place the rectifier
  // before detection and the text-line model after it.
  missing_rectifier.detection_options->max_candidates = 0;
  EXPECT_EQ(build_ocr_pipeline(missing_rectifier).error().kind(), ErrorKind::ModelLoad);
  auto late_line_model = valid_builder();
  late_line_model.text_line_orientation_model_path = "/nonexistent/line.onnx";
  late_line_model.detection_options->max_candidates = 0;
  EXPECT_EQ(build_ocr_pipeline(late_line_model).error().kind(), ErrorKind::ConfigError);

  // All three optional stages are built together, which shows that they can coexist and lets the
  // lines below read each optional stage.
  auto optional_stages = valid_builder();
  optional_stages.document_orientation_model_path = test::synthetic_model("page_classifier.onnx");
  optional_stages.text_line_orientation_model_path = test::synthetic_model("line_classifier.onnx");
  optional_stages.rectifier_model_path = test::synthetic_model("rectifier_identity.onnx");
  auto built = build_ocr_pipeline(optional_stages);
  ASSERT_TRUE(built.ok()) << built.error().text();
  EXPECT_EQ(built.value().document_orientation->labels, (std::vector<std::string>{"0", "90", "180", "270"}));
  // The page classifier keeps all four of its classes, one for each quarter turn, while the
  // text-line classifier keeps two.
  EXPECT_EQ(built.value().document_orientation->topk, 4u);
  EXPECT_EQ(built.value().text_line_orientation->topk, 2u);
  EXPECT_EQ(built.value().text_line_orientation->info.kind, StageKind::TextLineOrientation);
  EXPECT_EQ(built.value().rectifier->info.name, "uvdoc_rectifier");
  EXPECT_EQ(built.value().rectifier->session.input_name, "image");
}

TEST(PipelineBuilder, WorkerValuesBuildDetectionAndRecognitionOnly) {
  auto built = build_ocr_pipeline(valid_builder());
  ASSERT_TRUE(built.ok()) << built.error().text();
  const OcrPipeline& p = built.value();
  EXPECT_FALSE(p.has_rectifier());
  EXPECT_FALSE(p.has_document_orientation());
  EXPECT_FALSE(p.has_text_line_orientation());
  // Sizes and kinds that were not set stay empty in the pipeline and are not replaced by a default
  // number at build time.
  EXPECT_FALSE(p.image_batch_size.has_value());
  EXPECT_FALSE(p.region_batch_size.has_value());
  EXPECT_FALSE(p.text_kind.has_value());
  EXPECT_FALSE(p.return_word_box);

  const TextDetectionAdapter& d = p.detection;
  EXPECT_EQ(d.info.name, "text_detection");
  EXPECT_EQ(d.info.description, "Detects text regions in images with bounding boxes");
  EXPECT_EQ(d.info.kind, StageKind::TextDetection);
  // The worker's options leave the side limit and its mode open, so these come from the general
  // preset. The score and box thresholds further down are the worker's own values.
  EXPECT_EQ(d.resize.side_limit, 960u);
  EXPECT_EQ(d.resize.side_limit_mode, SideLimitMode::LongerCapped);
  EXPECT_EQ(d.resize.max_side_length, 4000u);
  EXPECT_EQ(d.post.max_candidates, 1000u);
  // Exact comparison of floats works here because the settings are expected to arrive unchanged,
  // with no arithmetic in between.
  EXPECT_EQ(d.post.score_threshold, 0.15f);
  EXPECT_EQ(d.post.box_threshold, 0.35f);
  EXPECT_EQ(d.post.unclip_ratio, 1.8f);
  EXPECT_EQ(d.post.min_box_size, 3.0f);
  EXPECT_EQ(d.post.box_score_mode, BoxScoreMode::Rectangle);
  EXPECT_FALSE(d.post.polygon_output);
  EXPECT_FALSE(d.post.use_dilation);
  EXPECT_EQ(d.model.input_name, "x");
  // Pages are held red first, so the detector's normaliser has to deliver the channels blue first.
  EXPECT_EQ(d.normalizer.channel_order, ChannelOrder::Bgr);

  const TextRecognitionAdapter& r = p.recognition;
  EXPECT_EQ(r.info.name, "text_recognition");
  EXPECT_EQ(r.info.description, "Recognizes text content from image regions");
  EXPECT_EQ(r.info.kind, StageKind::TextRecognition);
  // The shape is channels, height, width. A batch may grow to 3200 wide, ten times the base width
  // of 320, to hold long lines.
  EXPECT_EQ(r.rec_image_shape, (std::array<std::size_t, 3>{3, 48, 320}));
  EXPECT_EQ(r.max_batch_width, 3200u);
  EXPECT_EQ(r.max_text_length, 25u);
  EXPECT_EQ(r.score_threshold, 0.0f);
  // This count depends on the dictionary file the tests load, so replacing that file means
  // updating the number.
  EXPECT_EQ(r.dictionary.size(), 6625u);
}

TEST(PipelineBuilder, SealKindWithoutOptionsUsesPolygonOutput) {
  auto b = valid_builder();
  // The options must be cleared for the seal preset to supply the post-processing values. With the
  // worker's options in place, the unclip ratio would be their 1.8 and not the preset's 0.5.
  b.detection_options.reset();
  b.text_kind = "seal";
  auto built = build_ocr_pipeline(b);
  ASSERT_TRUE(built.ok());
  EXPECT_TRUE(built->detection.post.polygon_output);
  EXPECT_EQ(built->detection.resize.side_limit, 736u);
  EXPECT_EQ(built->detection.post.unclip_ratio, 0.5f);
}

}  // namespace
}  // namespace vantorel::ocr
