/*
 * Exercises the way from 8-bit RGB images to a float tensor: building a normalizer, running
 * batches through it, and the kernels that work on single channels. A normalizer holds factors
 * alpha and beta for each plane, and a pixel value v becomes v * alpha + beta. The kernels come in
 * baseline, SSE4 and AVX2 variants that must agree to the bit, so that results do not depend on
 * the processor.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "ocr_engine/image/image_normalizer.h"
#include "ocr_engine/runtime/kernels.h"

namespace vantorel::ocr {
namespace {

TEST(ImageNormalizer, ChecksInOrder) {
  // All three arguments are bad here, yet the scale is reported, because it is checked before the
  // lengths of mean and std.
  auto first = create_image_normalizer(0.0f, std::vector<float>{1, 2}, std::vector<float>{1, 2, 3, 4},
                                       TensorLayout::ChannelFirst, ChannelOrder::Rgb);
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error().text(), "configuration: Scale must be greater than 0");
  EXPECT_EQ(create_image_normalizer(1.0f, std::vector<float>{1, 2}, std::nullopt, TensorLayout::ChannelFirst,
                                    ChannelOrder::Rgb)
                .error()
                .text(),
            "configuration: Mean must have exactly 3 elements (3-channel normalization)");
  EXPECT_EQ(create_image_normalizer(1.0f, std::nullopt, std::vector<float>{1, 2, 3, 4}, TensorLayout::ChannelFirst,
                                    ChannelOrder::Rgb)
                .error()
                .text(),
            "configuration: Std must have exactly 3 elements (3-channel normalization)");
  EXPECT_EQ(create_image_normalizer(1.0f, std::nullopt, std::vector<float>{0.2f, 0.0f, 0.3f},
                                    TensorLayout::ChannelFirst, ChannelOrder::Rgb)
                .error()
                .text(),
            "configuration: Standard deviation at index 1 must be greater than 0, got 0");
  EXPECT_EQ(create_image_normalizer(-1.0f, std::nullopt, std::nullopt, TensorLayout::ChannelFirst, ChannelOrder::Rgb)
                .error()
                .kind(),
            ErrorKind::ConfigError);
}

// Mean and std are left to the defaults, which the assertions below show as 0.485 and 0.229 for
// plane 0, and 0.406 and 0.225 for plane 2. Bgr puts blue in plane 0 although the images are RGB.
ImageNormalizer detection_normalizer() {
  return create_image_normalizer(kUnitScale, std::nullopt, std::nullopt, TensorLayout::ChannelFirst, ChannelOrder::Bgr)
      .value();
}

TEST(NormalizeBatch, PureRedThroughReversedPlanes) {
  const ImageNormalizer n = detection_normalizer();
  cv::Mat red(1, 1, CV_8UC3, cv::Scalar(255, 0, 0));
  auto tensor = normalize_batch(n, {red});
  ASSERT_TRUE(tensor.ok());
  EXPECT_EQ(tensor->shape, (std::array<std::size_t, 4>{1, 3, 1, 1}));
  EXPECT_FLOAT_EQ(tensor->data[0], -0.485f / 0.229f);  // blue plane, value 0
  EXPECT_EQ(tensor->data[0], n.beta[0]);
  // Compared exactly, so the product must be rounded before the addition; a fused multiply-add
  // could differ in the last bit. The nominal value, 0.594 / 0.225 = 2.64, gets a tolerance
  // because alpha and beta carry rounding of their own.
  EXPECT_EQ(tensor->data[2], 255.0f * n.alpha[2] + n.beta[2]);  // red plane, value 255
  EXPECT_NEAR(tensor->data[2], (1.0f - 0.406f) / 0.225f, 1e-5f);
}

TEST(NormalizeBatch, ShapesAndFailures) {
  const ImageNormalizer n = detection_normalizer();
  auto empty = normalize_batch(n, {});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->shape, (std::array<std::size_t, 4>{0, 0, 0, 0}));

  // cv::Mat takes rows first, so Mat(48, 320) is reported as 320x48, width before height.
  auto mixed = normalize_batch(n, {cv::Mat(48, 320, CV_8UC3), cv::Mat(48, 100, CV_8UC3)});
  ASSERT_FALSE(mixed.ok());
  EXPECT_EQ(mixed.error().text(),
            "invalid input: All images in batch must have the same dimensions. Image 0: 320x48, Image 1: 100x48");

  // An image with an alpha channel is first converted to 8-bit RGB.
  cv::Mat rgba(2, 2, CV_8UC4, cv::Scalar(10, 20, 30, 0));
  // Alpha is 0 in the image above, so equal results show that it is dropped and not multiplied
  // into the colours.
  cv::Mat rgb(2, 2, CV_8UC3, cv::Scalar(10, 20, 30));
  auto from_rgba = normalize_batch(n, {rgba});
  auto from_rgb = normalize_batch(n, {rgb});
  ASSERT_TRUE(from_rgba.ok());
  EXPECT_EQ(from_rgba->data, from_rgb->data);

  ImageNormalizer last = n;
  last.layout = TensorLayout::ChannelLast;
  auto interleaved = normalize_batch(last, {rgb, rgb});
  ASSERT_TRUE(interleaved.ok());
  EXPECT_EQ(interleaved->shape, (std::array<std::size_t, 4>{2, 2, 2, 3}));
  EXPECT_EQ(interleaved->data[0], from_rgb->data[0]);  // pixel 0, blue
  // In the planar tensor each 2 × 2 plane takes 4 values, so red, plane 2, starts at 2 * 4 = 8.
  // Interleaved, it is the third value of pixel 0.
  EXPECT_EQ(interleaved->data[2], from_rgb->data[8]);  // pixel 0, red
}

TEST(NormalizeBatch, ParallelAndSequentialAgree) {
  const ImageNormalizer n = detection_normalizer();
  std::mt19937 rng(7);
  std::vector<cv::Mat> images;
  for (int i = 0; i < 3; ++i) {
    cv::Mat m(640, 640, CV_8UC3);
    cv::randu(m, 0, 256);
    images.push_back(m);
  }
  auto together = normalize_batch(n, images);
  ASSERT_TRUE(together.ok());
  for (int i = 0; i < 3; ++i) {
    auto alone = normalize_batch(n, {images[i]});
    ASSERT_TRUE(alone.ok());
    const std::size_t size = alone->data.size();
    // Each image has 3 * 640 * 640 = 1228800 values, so image 1 starts at that offset in the
    // batch. Equality is exact: the batch size may not change a value.
    EXPECT_TRUE(std::equal(alone->data.begin(), alone->data.end(), together->data.begin() + i * size));
  }
}

std::vector<std::uint8_t> random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

// Compares bit patterns, because == would take -0.0 and 0.0 as equal and NaN as different from
// itself.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
  }
  return true;
}

// The variants form a ladder: a processor whose best is Avx2 also runs Sse4, and Baseline needs no
// check.
bool supports(KernelVariant v) {
  const KernelVariant best = best_kernel_variant();
  return v == KernelVariant::Baseline || best == KernelVariant::Avx2 ||
         (best == KernelVariant::Sse4 && v == KernelVariant::Sse4);
}

TEST(Kernels, VariantsAreBitIdentical) {
  // The SSE4 kernels are called directly, without dispatch, so a processor lacking them would
  // fault.
  if (!supports(KernelVariant::Sse4)) GTEST_SKIP() << "processor without SSE4";
  const bool avx2 = supports(KernelVariant::Avx2);
  // The lengths cover empty input and leftovers after whole vectors: at eight floats a step, 17
  // leaves 1 and 333 leaves 5.
  for (std::size_t pixels : {0u, 1u, 5u, 9u, 10u, 17u, 333u, 4096u}) {
    const auto bytes = random_bytes(3 * pixels, static_cast<unsigned>(pixels));
    for (int k = 0; k < 3; ++k) {
      const float a = 0.017124753f, b = -2.117904f;
      std::vector<float> base(pixels), sse(pixels), wide(pixels);
      kernels::channel_affine_baseline(bytes.data(), k, a, b, base.data(), pixels);
      kernels::channel_affine_sse4(bytes.data(), k, a, b, sse.data(), pixels);
      EXPECT_TRUE(same_bits(base, sse)) << pixels;
      if (avx2) {
        kernels::channel_affine_avx2(bytes.data(), k, a, b, wide.data(), pixels);
        EXPECT_TRUE(same_bits(base, wide)) << pixels;
      }
      kernels::channel_unit_range_baseline(bytes.data(), k, base.data(), pixels);
      kernels::channel_unit_range_sse4(bytes.data(), k, sse.data(), pixels);
      EXPECT_TRUE(same_bits(base, sse)) << pixels;
      if (avx2) {
        kernels::channel_unit_range_avx2(bytes.data(), k, wide.data(), pixels);
        EXPECT_TRUE(same_bits(base, wide)) << pixels;
      }
    }
    // Maxima over slices with NaN values and signed zeros mixed in.
    std::vector<float> values(pixels);
    std::mt19937 rng(static_cast<unsigned>(pixels) + 1);
    for (std::size_t i = 0; i < pixels; ++i) {
      const unsigned r = rng() % 10;
      values[i] = r == 0   ? std::nanf("")
                  : r == 1 ? -0.0f
                  : r == 2 ? 0.0f
                           : static_cast<float>(static_cast<int>(rng() % 2001) - 1000) / 7.0f;
    }
    // Bits are compared to catch a variant that returns 0.0 where the baseline returns -0.0, which
    // can arise in short slices with no positive value.
    const float base = kernels::max_value_baseline(values.data(), pixels);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(base),
              std::bit_cast<std::uint32_t>(kernels::max_value_sse4(values.data(), pixels)));
    if (avx2) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(base),
                std::bit_cast<std::uint32_t>(kernels::max_value_avx2(values.data(), pixels)));
    }
  }
}

TEST(Kernels, DispatchedValues) {
  const float with_nan[] = {-3.0f, std::nanf(""), -1.0f};
  // NaN is skipped, and with nothing left to compare the result is negative infinity. A count of 0
  // comes with a null pointer, which must not be read.
  EXPECT_EQ(max_value_kernel(with_nan, 3), -1.0f);
  EXPECT_EQ(max_value_kernel(nullptr, 0), -std::numeric_limits<float>::infinity());
  const float only_nan[] = {std::nanf(""), std::nanf("")};
  EXPECT_EQ(max_value_kernel(only_nan, 2), -std::numeric_limits<float>::infinity());

  const std::uint8_t bytes[] = {0, 255, 128};
  float out[1];
  channel_unit_range_kernel(bytes, 0, out, 1);
  EXPECT_EQ(out[0], -1.0f);
  channel_unit_range_kernel(bytes, 1, out, 1);
  EXPECT_EQ(out[0], 1.0f);
  channel_unit_range_kernel(bytes, 2, out, 1);
  // Bytes 0 to 255 map to -1 to 1. For 128, t is about 0.00196 and the result about 0.0039, formed
  // in these same steps because equality is exact.
  const float t = 128.0f / 255.0f + -0.5f;
  EXPECT_EQ(out[0], t + t);
}

}  // namespace
}  // namespace vantorel::ocr
