// Everything the engine needs before it can run, and the one build that reads the files,
// opens the models and returns the finished pipeline.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "ocr_engine/detection/text_detection.h"
#include "ocr_engine/page/document_preprocess.h"
#include "ocr_engine/page/orientation_classifier.h"
#include "ocr_engine/pipeline/stage_config.h"
#include "ocr_engine/recognition/text_recognition.h"
#include "ocr_engine/result.h"
#include "ocr_engine/runtime/model_session.h"

namespace vantorel::ocr {

inline constexpr std::size_t kMaxBatchSize = 4096;

struct OcrPipelineBuilder {
  std::optional<TextRecognitionOptions> recognition_options;
  std::optional<std::size_t> image_batch_size;
  std::optional<std::size_t> region_batch_size;
  std::optional<ModelSessionOptions> session_options;
  // The recogniser's own, when it should run differently from the other stages (it reads many
  // small crops where the detector reads one large image); unset means session_options.
  std::optional<ModelSessionOptions> recognition_session_options;
  std::string detection_model_path;
  std::string recognition_model_path;
  std::string dictionary_path;
  std::optional<std::string> document_orientation_model_path;
  std::optional<std::string> text_line_orientation_model_path;
  std::optional<std::string> rectifier_model_path;
  std::optional<std::string> text_kind;
  std::optional<TextDetectionOptions> detection_options;
  bool return_word_box = false;
};

struct OcrPipeline {
  TextRecognitionAdapter recognition;
  TextDetectionAdapter detection;
  std::optional<UVDocRectifierAdapter> rectifier;
  std::optional<OrientationClassifierAdapter> document_orientation;
  std::optional<OrientationClassifierAdapter> text_line_orientation;
  std::optional<std::size_t> image_batch_size;
  std::optional<std::size_t> region_batch_size;
  std::optional<std::string> text_kind;
  bool return_word_box = false;

  bool has_rectifier() const { return rectifier.has_value(); }
  bool has_document_orientation() const { return document_orientation.has_value(); }
  bool has_text_line_orientation() const { return text_line_orientation.has_value(); }
};

Status validate_batch_size(const char* field, std::size_t value);

Result<OcrPipeline> build_ocr_pipeline(OcrPipelineBuilder builder);

}  // namespace vantorel::ocr
