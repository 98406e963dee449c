// The engine as the application runs it. The worker, the tests and the benchmark all build from
// here, so what is measured is what ships.
#pragma once

#include <string>

#include "ocr_engine/pipeline_builder.h"

namespace vantorel::ocr {

// Detection thresholds tuned for screen text: a low pixel threshold keeps thin anti-aliased
// strokes, the box threshold and unclip ratio keep neighbouring lines apart.
TextDetectionOptions application_detection_options();

// Recognition batch size and runtime threads, chosen by measurement (bench/ocr).
ModelSessionOptions application_session_options();
inline constexpr std::size_t kApplicationRegionBatchSize = 8;

OcrPipelineBuilder application_pipeline_builder(std::string detection_model, std::string recognition_model,
                                                std::string dictionary);

}  // namespace vantorel::ocr
