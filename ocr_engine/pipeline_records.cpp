/*
 * Divides a crop's width by its height, with zero rows counted as one.
 */
#include "ocr_engine/pipeline_records.h"

#include <algorithm>

namespace vantorel::ocr {

float crop_aspect_ratio(const RgbImage& crop) {
  return static_cast<float>(crop.cols) / std::max(static_cast<float>(crop.rows), 1.0f);
}

}  // namespace vantorel::ocr
