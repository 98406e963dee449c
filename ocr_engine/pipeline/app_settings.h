// The engine as the application runs it. The worker, the tests and the benchmark all build from
// here, so what is measured is what ships.
#pragma once

#include <string>

#include "ocr_engine/pipeline/pipeline_builder.h"

namespace vantorel::ocr {

// Detection thresholds tuned for screen text: a low pixel threshold keeps thin anti-aliased
// strokes, the box threshold and unclip ratio keep neighbouring lines apart.
TextDetectionOptions application_detection_options();

// Runtime threads of the detector (and the default of every stage): one run on every core.
ModelSessionOptions application_session_options();
// The recogniser's: sessions of two threads side by side, each running whole batches.
// Batches of 4 crops: a crop's letters depend a little on the padding its batch gives it, and
// the word-space rule was tuned on batches of 4 (batches of 1 and 2 ran as fast, but one gave
// "Action ite ms" on the screenshot page).
ModelSessionOptions application_recognition_session_options();
inline constexpr std::size_t kApplicationRegionBatchSize = 4;

OcrPipelineBuilder application_pipeline_builder(std::string detection_model, std::string recognition_model,
                                                std::string dictionary);

}  // namespace vantorel::ocr
