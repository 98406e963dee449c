/*
 * Turns a batch of images into one float tensor through a linear map per channel.
 * create_image_normalizer checks the settings once and folds them into coefficients.
 * normalize_batch brings the images to packed RGB, checks that their sizes agree and gives each
 * image its own slice of the tensor, which normalize_image_into fills. The slices do not overlap,
 * so they can be filled in any order or at the same time.
 */
#include "ocr_engine/image/image_normalizer.h"

#include "ocr_engine/float_format.h"
#include "ocr_engine/image/rgb_image.h"
#include "ocr_engine/runtime/kernels.h"
#include "ocr_engine/runtime/parallel.h"

namespace vantorel::ocr {

Result<ImageNormalizer> create_image_normalizer(float scale, const std::optional<std::vector<float>>& mean,
                                                const std::optional<std::vector<float>>& std_dev, TensorLayout layout,
                                                ChannelOrder order) {
  const std::vector<float>& m = mean ? *mean : kImageNetMean;
  const std::vector<float>& s = std_dev ? *std_dev : kImageNetStd;
  // The negated comparison also rejects NaN, which a plain scale <= 0 test would let through; the
  // deviations below are tested the same way.
  if (!(scale > 0.0f)) return OcrEngineError::config("Scale must be greater than 0");
  if (m.size() != 3) return OcrEngineError::config("Mean must have exactly 3 elements (3-channel normalization)");
  if (s.size() != 3) return OcrEngineError::config("Std must have exactly 3 elements (3-channel normalization)");
  for (std::size_t i = 0; i < 3; ++i) {
    if (!(s[i] > 0.0f)) {
      return OcrEngineError::config("Standard deviation at index " + std::to_string(i) +
                                    " must be greater than 0, got " + format_float(s[i]));
    }
  }
  ImageNormalizer n;
  for (std::size_t c = 0; c < 3; ++c) {
    // (v * scale - mean) / std is multiplied out to v * alpha + beta. With scale 1/255 and mean
    // and std 0.5, alpha is 2/255 and beta -1, so byte 0 gives -1 and byte 255 gives 1.
    n.alpha[c] = scale / s[c];
    n.beta[c] = (-m[c]) / s[c];
  }
  n.layout = layout;
  n.channel_order = order;
  return n;
}

void normalize_image_into(const ImageNormalizer& normalizer, const cv::Mat& rgb, float* out) {
  const std::size_t pixels = static_cast<std::size_t>(rgb.cols) * static_cast<std::size_t>(rgb.rows);
  // The pixels are read as one run from the first row, so the rows must be packed and the type
  // CV_8UC3.
  const std::uint8_t* bytes = rgb.ptr<std::uint8_t>();
  // Only the byte read is swapped, not the coefficients: for Bgr, output channel 0 takes byte 2
  // but still alpha[0], so mean and std are given in output order.
  auto source = [&](int c) { return normalizer.channel_order == ChannelOrder::Bgr ? 2 - c : c; };
  if (normalizer.layout == TensorLayout::ChannelFirst) {
    for (int c = 0; c < 3; ++c) {
      channel_affine_kernel(bytes, source(c), normalizer.alpha[c], normalizer.beta[c], out + c * pixels, pixels);
    }
    return;
  }
  for (std::size_t p = 0; p < pixels; ++p) {
    for (int c = 0; c < 3; ++c) {
      const float product = static_cast<float>(bytes[3 * p + source(c)]) * normalizer.alpha[c];
      out[3 * p + c] = product + normalizer.beta[c];
    }
  }
}

Result<Array4f> normalize_batch(const ImageNormalizer& normalizer, std::vector<cv::Mat> images) {
  Array4f tensor;
  if (images.empty()) return tensor;
  for (auto& image : images) image = to_rgb8(image);
  const int width = images[0].cols;
  const int height = images[0].rows;
  for (std::size_t k = 1; k < images.size(); ++k) {
    if (images[k].cols != width || images[k].rows != height) {
      return OcrEngineError::invalid_input(
          "All images in batch must have the same dimensions. Image 0: " + std::to_string(width) + "x" +
          std::to_string(height) + ", Image " + std::to_string(k) + ": " + std::to_string(images[k].cols) + "x" +
          std::to_string(images[k].rows));
    }
  }
  const std::size_t n = images.size();
  const std::size_t per_image = 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  tensor.data.assign(n * per_image, 0.0f);
  auto fill = [&](std::size_t i) { normalize_image_into(normalizer, images[i], tensor.data.data() + i * per_image); };
  // For 3 x 48 x 320 images (46080 values each), five stay on the calling thread with 230400
  // values and six, with 276480, pass the limit of 262144.
  if (n == 1 || n * per_image <= kParallelNormalizeValues) {
    for (std::size_t i = 0; i < n; ++i) fill(i);
  } else {
    parallel_for_each_index(n, fill);
  }
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  tensor.shape = normalizer.layout == TensorLayout::ChannelFirst ? std::array<std::size_t, 4>{n, 3, h, w}
                                                                 : std::array<std::size_t, 4>{n, h, w, 3};
  return tensor;
}

}  // namespace vantorel::ocr
