// One pass of a built pipeline over a list of images: page steps, detection in groups,
// reading order, crops, text-line orientation, recognition in bulk, results per image.
#pragma once

#include <functional>
#include <vector>

#include "ocr_engine/pipeline/pipeline_builder.h"
#include "ocr_engine/pipeline_records.h"
#include "ocr_engine/result.h"

namespace vantorel::ocr {

inline constexpr std::size_t kDefaultImageBatchSize = 8;
inline constexpr std::size_t kMaxPendingCrops = 4096;

// Regions of one image as soon as they are read, before the run ends, placed as the result
// will place them. One call at a time, from the engine's threads.
using ImageRegionsRead = std::function<void(std::size_t image, std::vector<PipelineRegion> regions)>;

// One result per image, in input order, or the first error: never a partial list.
Result<std::vector<PipelineImageResult>> run_ocr_pipeline(const OcrPipeline& pipeline, std::vector<RgbImage> images,
                                                          const ImageRegionsRead* on_read = nullptr);

}  // namespace vantorel::ocr
