// Batches of equally sized RGB images as one float tensor, by a per-channel affine map.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "ocr_engine/result.h"
#include "ocr_engine/tensor.h"

namespace vantorel::ocr {

enum class TensorLayout : std::uint8_t { ChannelFirst = 0, ChannelLast = 1 };
enum class ChannelOrder : std::uint8_t { Rgb = 0, Bgr = 1 };

// 1/255 as the nearest 32-bit float (0.003921569).
inline constexpr float kUnitScale = 1.0f / 255.0f;
inline const std::vector<float> kImageNetMean{0.485f, 0.456f, 0.406f};
inline const std::vector<float> kImageNetStd{0.229f, 0.224f, 0.225f};

struct ImageNormalizer {
  std::array<float, 3> alpha{};  // scale / std[c]
  std::array<float, 3> beta{};   // −mean[c] / std[c]
  TensorLayout layout = TensorLayout::ChannelFirst;
  ChannelOrder channel_order = ChannelOrder::Rgb;
};

Result<ImageNormalizer> create_image_normalizer(float scale, const std::optional<std::vector<float>>& mean,
                                                const std::optional<std::vector<float>>& std_dev, TensorLayout layout,
                                                ChannelOrder order);

// Above this many values (and with more than one image) the images are normalised in parallel.
inline constexpr std::size_t kParallelNormalizeValues = 0x40000;

Result<Array4f> normalize_batch(const ImageNormalizer& normalizer, std::vector<cv::Mat> images);

// `out` holds 3 × width × height values.
void normalize_image_into(const ImageNormalizer& normalizer, const cv::Mat& rgb, float* out);

}  // namespace vantorel::ocr
