// The engine as the application runs it. The worker, the tests and the benchmark all build from
// here, so what is measured is what ships.
#pragma once

#include <string>

#include "ocr_engine/pipeline_builder.h"

namespace vantorel::ocr {

// Detection thresholds tuned for screen text: a low pixel threshold keeps thin anti-aliased
// strokes, the box threshold and unclip ratio keep neighbouring lines apart.
TextDetectionOptions application_detection_options();

// Recognition batch size and runtime threads, chosen by measurement (bench/ocr, engine mode):
// one batch at a time on every core beat two or four sessions side by side (slower, and 1.5
// to 2.4 times the memory); batches of 4 beat 8 and 16 in time and memory (0.44 GB against
// 0.58 and 0.80 on the screenshot), 2 saved memory but not time.
ModelSessionOptions application_session_options();
inline constexpr std::size_t kApplicationRegionBatchSize = 4;

OcrPipelineBuilder application_pipeline_builder(std::string detection_model, std::string recognition_model,
                                                std::string dictionary);

}  // namespace vantorel::ocr
