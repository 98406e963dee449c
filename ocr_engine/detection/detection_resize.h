// Sizing images for the text detector.
#pragma once

#include <cstdint>
#include <optional>

#include "ocr_engine/image/rgb_image.h"

namespace vantorel::ocr {

enum class ResizeMode : std::uint8_t { SideLimit = 0, FixedHeight = 1, LongSide = 2, FixedSize = 3 };
enum class SideLimitMode : std::uint8_t { ShorterUp = 0, LongerCapped = 1, LongerScaled = 2 };
enum class ResampleFilter : std::uint8_t { Triangle = 0 };

struct DetectionResizeConfig {
  std::optional<std::uint32_t> side_limit;
  ResizeMode resize_mode = ResizeMode::SideLimit;
  bool keep_ratio = false;             // fixed height
  std::uint32_t target_height = 0;     // fixed height
  std::uint32_t target_width = 0;      // fixed height
  std::uint32_t long_side_target = 0;  // long side
  std::uint32_t fixed_height = 0;      // fixed size
  std::uint32_t fixed_width = 0;       // fixed size
  std::uint32_t max_side_length = 4000;
  std::optional<SideLimitMode> side_limit_mode;
  ResampleFilter filter = ResampleFilter::Triangle;
};

struct DetectionInput {
  RgbImage image;  // resized
  float original_height = 0.0f;
  float original_width = 0.0f;
  // The image the resized one was made from: the input, or the black canvas a tiny input was
  // copied onto. The map is scaled back through this size.
  float canvas_width = 0.0f;
  float canvas_height = 0.0f;
};

// Target size of the side-limit mode for a w × h image.
struct TargetSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
TargetSize detection_target_size(std::uint32_t width, std::uint32_t height, const DetectionResizeConfig& config);

DetectionInput resize_for_detection(const RgbImage& image, const DetectionResizeConfig& config);

}  // namespace vantorel::ocr
