// The DB text detection stage: resize, batch, run the detector, post-process each map.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ocr_engine/detection/detection_postprocess.h"
#include "ocr_engine/detection/detection_resize.h"
#include "ocr_engine/image/image_normalizer.h"
#include "ocr_engine/image/rgb_image.h"
#include "ocr_engine/result.h"
#include "ocr_engine/runtime/model_session.h"
#include "ocr_engine/stage_info.h"

namespace vantorel::ocr {

struct DetectedRegion {
  Polygon polygon;
  float score = 0.0f;
};

struct TextDetectionAdapter {
  StageInfo info;
  ModelSession model;
  ImageNormalizer normalizer;
  DetectionResizeConfig resize;
  DetectionPostProcessConfig post;  // thresholds are replaced by the ones a call passes
};

// Times of the last call on this thread, in milliseconds.
struct DetectionTimings {
  double resize_ms = 0.0;
  double tensor_ms = 0.0;
  double inference_ms = 0.0;
  double postprocess_ms = 0.0;
};
const DetectionTimings& last_detection_timings();

// One list of regions per image, in input order.
Result<std::vector<std::vector<DetectedRegion>>> run_text_detection(const TextDetectionAdapter& stage,
                                                                    const std::vector<SharedRgbImage>& images);

Result<std::vector<TextBoxes>> detect_text_regions(const TextDetectionAdapter& stage,
                                                   const std::vector<RgbImage>& images, float score_threshold,
                                                   float box_threshold, float unclip_ratio);

// A Processing error of the adapter-execution stage: "<adapter>: <message>", source `error`.
OcrEngineError wrap_adapter_error(const std::string& adapter, const std::string& message, OcrEngineError error);

// A TensorOperation error with operation "unknown", empty shapes and the given context.
OcrEngineError tensor_operation_error(std::string context, Cause shape_failure);

}  // namespace vantorel::ocr
