// Options of the detection and recognition stages: presets, defaults, checks, and the
// constructions that turn them into stages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ocr_engine/detection/detection_resize.h"
#include "ocr_engine/detection/text_detection.h"
#include "ocr_engine/recognition/text_recognition.h"
#include "ocr_engine/result.h"
#include "ocr_engine/runtime/model_session.h"

namespace vantorel::ocr {

struct TextDetectionOptions {
  std::optional<std::uint32_t> side_limit;
  std::optional<std::uint32_t> max_side_length;
  std::size_t max_candidates = 1000;
  float score_threshold = 0.3f;
  float box_threshold = 0.6f;
  float unclip_ratio = 2.0f;
  std::optional<SideLimitMode> side_limit_mode;
};

struct TextRecognitionOptions {
  std::size_t max_text_length = 25;
  float score_threshold = 0.0f;
};

// The whole options record of a text kind ("general" for an unset or unknown kind).
TextDetectionOptions detection_preset(const std::optional<std::string>& text_kind);

// Null when the options pass; otherwise the ConfigError naming the first failing option.
std::optional<OcrEngineError> check_detection_options(const TextDetectionOptions& options);

// Resize settings with the text kind's defaults for the unset limit and mode.
DetectionResizeConfig effective_resize_config(const TextDetectionOptions& options,
                                              const std::optional<std::string>& text_kind);

Result<TextDetectionAdapter> build_text_detection(const std::optional<TextDetectionOptions>& options,
                                                  const std::optional<std::string>& text_kind,
                                                  const std::optional<ModelSessionOptions>& session_options,
                                                  const std::string& model_path);

struct TextRecognitionBuilder {
  std::array<std::size_t, 3> rec_image_shape{3, 48, 320};
  std::optional<ModelSessionOptions> session_options;
  std::size_t max_text_length = 25;
  float score_threshold = 0.0f;
  std::optional<std::vector<std::string>> dictionary_lines;
  std::optional<std::string> stage_name;
  bool return_word_box = false;

  TextRecognitionBuilder& set_recognition_dictionary(std::vector<std::string> lines) {
    dictionary_lines = std::move(lines);
    return *this;
  }
  TextRecognitionBuilder& set_recognition_session_options(ModelSessionOptions options) {
    session_options = std::move(options);
    return *this;
  }
};

Result<TextRecognitionAdapter> build_text_recognition(TextRecognitionBuilder builder, const std::string& model_path);

}  // namespace vantorel::ocr
