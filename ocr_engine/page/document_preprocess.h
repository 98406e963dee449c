// The optional page steps before detection: turning the page upright by the document
// orientation classifier, and unwarping it with a UVDoc rectification model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ocr_engine/image/image_normalizer.h"
#include "ocr_engine/image/rgb_image.h"
#include "ocr_engine/page/orientation_classifier.h"
#include "ocr_engine/result.h"
#include "ocr_engine/runtime/model_session.h"
#include "ocr_engine/stage_info.h"

namespace vantorel::ocr {

struct UVDocRectifierAdapter {
  StageInfo info;
  ModelSession session;
  ImageNormalizer normalizer;
  std::uint32_t input_height = 512;
  std::uint32_t input_width = 512;
  float output_scale = 255.0f;
};

Result<UVDocRectifierAdapter> build_rectifier(const std::optional<ModelSessionOptions>& session_options,
                                              const std::string& model_path);

struct OrientedPage {
  SharedRgbImage image;
  std::optional<float> angle;  // class × 90°, absent when the classifier gave no class
};

// Turns the page by its best class: 1 a quarter counter-clockwise, 2 a half, 3 a quarter
// clockwise; any other class leaves the pixels as they are.
RgbImage turn_by_class(const RgbImage& image, std::size_t class_id);

Result<OrientedPage> correct_document_orientation(const OrientationClassifierAdapter& stage,
                                                  const SharedRgbImage& page);

// The rectified page, at the size of the page it was given.
Result<SharedRgbImage> rectify_document(const UVDocRectifierAdapter& stage, const SharedRgbImage& page);

}  // namespace vantorel::ocr
