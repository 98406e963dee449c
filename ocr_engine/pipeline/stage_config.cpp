/*
 * Settles the options of the detection and recognition stages and builds both adapters. For
 * detection, the caller's options or a preset chosen by text kind are checked, then split between
 * the resize step and the post-processing. Both builders check their numbers before opening a
 * model, so a bad setting is reported without loading anything.
 */
#include "ocr_engine/pipeline/stage_config.h"

#include <cmath>

#include "ocr_engine/float_format.h"

namespace vantorel::ocr {
namespace {

// The match is exact and case-sensitive; an unset kind matches nothing and so gets the general
// settings.
bool is_kind(const std::optional<std::string>& text_kind, const char* kind) { return text_kind && *text_kind == kind; }

OcrEngineError invalid_configuration(const std::string& text) {
  return OcrEngineError::config("invalid configuration: " + text);
}

bool in_unit_range(float v) { return v >= 0.0f && v <= 1.0f; }  // NaN fails

std::string unit_bounds() { return format_float(0.0f) + " and " + format_float(1.0f); }

}  // namespace

TextDetectionOptions detection_preset(const std::optional<std::string>& text_kind) {
  TextDetectionOptions o;
  o.side_limit = 960;
  o.side_limit_mode = SideLimitMode::LongerCapped;
  o.max_side_length = 4000;
  o.score_threshold = 0.3f;
  o.box_threshold = 0.6f;
  o.unclip_ratio = 2.0f;
  o.max_candidates = 1000;
  // Tables change the box threshold alone. Seals change four other fields and keep the general box
  // threshold of 0.6.
  if (is_kind(text_kind, "table")) o.box_threshold = 0.4f;
  if (is_kind(text_kind, "seal")) {
    o.side_limit = 736;
    o.side_limit_mode = SideLimitMode::ShorterUp;
    o.score_threshold = 0.2f;
    o.unclip_ratio = 0.5f;
  }
  return o;
}

// A returned value means failure and nullopt means the options passed, the reverse of how Status
// reads. Only the first failing field is reported. The limits themselves are accepted: thresholds
// of 0 and 1, an unclip ratio of 0, one candidate.
std::optional<OcrEngineError> check_detection_options(const TextDetectionOptions& o) {
  if (!in_unit_range(o.score_threshold))
    return invalid_configuration("score_threshold must be between " + unit_bounds());
  if (!in_unit_range(o.box_threshold)) return invalid_configuration("box_threshold must be between " + unit_bounds());
  if (o.unclip_ratio < 0.0f) return invalid_configuration("unclip_ratio must be at least " + format_float(0.0f));
  if (o.max_candidates == 0) return invalid_configuration("max_candidates must be at least 1");
  return std::nullopt;
}

// Fills the size fields the options leave unset. For a seal with only side_limit set to 1280, the
// result is 1280, ShorterUp and 4000; without it the limit would be 736. These fallbacks repeat
// the numbers in detection_preset, so a change to one belongs in the other too.
DetectionResizeConfig effective_resize_config(const TextDetectionOptions& o,
                                              const std::optional<std::string>& text_kind) {
  const bool seal = is_kind(text_kind, "seal");
  DetectionResizeConfig r;
  r.side_limit = o.side_limit.value_or(seal ? 736 : 960);
  r.resize_mode = ResizeMode::SideLimit;
  r.max_side_length = o.max_side_length.value_or(4000);
  r.side_limit_mode = o.side_limit_mode.value_or(seal ? SideLimitMode::ShorterUp : SideLimitMode::LongerCapped);
  r.filter = ResampleFilter::Triangle;
  return r;
}

Result<TextDetectionAdapter> build_text_detection(const std::optional<TextDetectionOptions>& options,
                                                  const std::optional<std::string>& text_kind,
                                                  const std::optional<ModelSessionOptions>& session_options,
                                                  const std::string& model_path) {
  // Given options replace the preset whole. A seal run with its own options therefore does not
  // pick up the preset's 0.2 score threshold or 0.5 unclip ratio, though text_kind still steers
  // the resize fallbacks and the polygon output below.
  const TextDetectionOptions o = options ? *options : detection_preset(text_kind);
  if (auto failure = check_detection_options(o)) return std::move(*failure);

  auto model = open_model_session(model_path, session_options, std::nullopt, std::string(kDefaultInputName));
  if (!model) return std::move(model).error();
  auto normalizer =
      create_image_normalizer(kUnitScale, kImageNetMean, kImageNetStd, TensorLayout::ChannelFirst, ChannelOrder::Bgr);
  if (!normalizer) return std::move(normalizer).error();

  TextDetectionAdapter stage;
  stage.info = {"text_detection", "Detects text regions in images with bounding boxes", StageKind::TextDetection};
  stage.model = std::move(model).value();
  stage.normalizer = normalizer.value();
  stage.resize = effective_resize_config(o, text_kind);
  stage.post.max_candidates = o.max_candidates;
  stage.post.score_threshold = o.score_threshold;
  stage.post.box_threshold = o.box_threshold;
  stage.post.unclip_ratio = o.unclip_ratio;
  // The minimum box size, score mode and dilation are fixed here and cannot be set through the
  // options.
  stage.post.min_box_size = 3.0f;
  stage.post.box_score_mode = BoxScoreMode::Rectangle;
  stage.post.polygon_output = is_kind(text_kind, "seal");
  stage.post.use_dilation = false;
  return stage;
}

Result<TextRecognitionAdapter> build_text_recognition(TextRecognitionBuilder builder, const std::string& model_path) {
  // A NaN threshold is refused as well, because both comparisons in in_unit_range are false for
  // it.
  if (!in_unit_range(builder.score_threshold)) {
    return invalid_configuration("score_threshold must be between " + unit_bounds());
  }
  if (builder.max_text_length < 1) return invalid_configuration("max_text_length must be at least 1");

  auto model = open_model_session(model_path, builder.session_options);
  if (!model) return std::move(model).error();

  TextRecognitionAdapter stage;
  stage.info = {builder.stage_name.value_or("text_recognition"), "Recognizes text content from image regions",
                StageKind::TextRecognition};
  stage.model = std::move(model).value();
  stage.rec_image_shape = builder.rec_image_shape;
  stage.max_batch_width = kMaxBatchWidth;
  // The stage keeps the dictionary formed from the lines, not the raw lines, so
  // set_recognition_dictionary has to be called on the builder before this point.
  stage.dictionary = form_character_dictionary(builder.dictionary_lines);
  stage.max_text_length = builder.max_text_length;
  stage.score_threshold = builder.score_threshold;
  stage.return_word_box = builder.return_word_box;
  return stage;
}

}  // namespace vantorel::ocr
