// The records the stages hand to each other and the run returns.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ocr_engine/geometry.h"
#include "ocr_engine/image/rgb_image.h"

namespace vantorel::ocr {

using SharedText = std::shared_ptr<const std::string>;

// One cut-out text region waiting for recognition.
struct RegionCrop {
  std::size_t image_index = 0;
  Polygon polygon;
  std::optional<float> line_angle;
  SharedRgbImage crop;
  std::size_t region_index = 0;
  float aspect_ratio = 0.0f;  // crop width / max(crop height, 1)
};

// crop width / max(crop height, 1), both as floats.
float crop_aspect_ratio(const RgbImage& crop);

// One recognised text region.
struct PipelineRegion {
  Polygon polygon;
  std::optional<std::vector<Polygon>> word_boxes;
  std::optional<float> confidence;
  std::optional<float> line_angle;
  SharedText text;  // present (possibly empty) in every recognised region
};

// The region slots of one image: one optional region per ordered polygon.
using RegionSlots = std::vector<std::optional<PipelineRegion>>;

struct PipelineImageResult {
  std::vector<PipelineRegion> regions;
  std::optional<float> orientation_angle;
  SharedText name;
  SharedRgbImage source_image;
  std::size_t index = 0;
  SharedRgbImage rectified_image;
};

}  // namespace vantorel::ocr
