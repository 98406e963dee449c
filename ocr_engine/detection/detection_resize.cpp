/*
 * Picks the size an image gets before detection and resamples it to that size. The target comes
 * from one of four modes: fixed height, long side and fixed size return at once, while the
 * side-limit mode goes on to the length cap and the rounding to multiples of 32. A tiny image is
 * first put on a black canvas, and the result records both sizes so that map coordinates can be
 * taken back.
 */
#include "ocr_engine/detection/detection_resize.h"

#include <algorithm>

#include "ocr_engine/image/triangle_resize.h"

namespace vantorel::ocr {
namespace {

constexpr std::uint32_t kMinSide = 32;

// Float to 32-bit unsigned by truncation, saturating; negative and NaN give 0.
std::uint32_t to_u32(float v) {
  if (!(v > 0.0f)) return 0;
  // 4294967040 is the largest float below 2^32; the next one up would not fit, and casting it
  // would be undefined.
  if (v > 4294967040.0f) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

std::uint32_t round_to_32(std::uint32_t v) {
  // Nearest multiple of 32 with ties going up: 47 gives 32, 48 gives 64. The sum is 64-bit so that
  // adding 16 cannot wrap.
  const std::uint32_t r = static_cast<std::uint32_t>((static_cast<std::uint64_t>(v) + 16) & ~std::uint64_t{31});
  return r < 33 ? kMinSide : r;
}

std::uint32_t round_up(std::uint32_t v, std::uint32_t multiple) { return (v + multiple - 1) / multiple * multiple; }

}  // namespace

TargetSize detection_target_size(std::uint32_t w, std::uint32_t h, const DetectionResizeConfig& config) {
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  switch (config.resize_mode) {
    case ResizeMode::FixedHeight: {
      const std::uint32_t t = config.target_height;
      std::uint32_t width = config.target_width;
      if (config.keep_ratio && h > 0)
        width = round_up(static_cast<std::uint32_t>(static_cast<std::uint64_t>(w) * t / h), 32);
      return {width, t};
    }
    case ResizeMode::LongSide: {
      const float r = static_cast<float>(config.long_side_target) / std::max(fw, fh);
      return {round_up(to_u32(r * fw), 128), round_up(to_u32(r * fh), 128)};
    }
    case ResizeMode::FixedSize:
      return {config.fixed_width, config.fixed_height};
    case ResizeMode::SideLimit:
      break;
  }
  const float limit = static_cast<float>(config.side_limit.value_or(960));
  const SideLimitMode mode = config.side_limit_mode.value_or(SideLimitMode::ShorterUp);
  float ratio = 1.0f;
  switch (mode) {
    case SideLimitMode::ShorterUp:
      ratio = std::min(fw, fh) < limit ? limit / std::min(fw, fh) : 1.0f;
      break;
    case SideLimitMode::LongerCapped:
      ratio = std::max(fw, fh) > limit ? limit / std::max(fw, fh) : 1.0f;
      break;
    case SideLimitMode::LongerScaled:
      ratio = limit / std::max(fw, fh);
      break;
  }
  std::uint32_t rh = to_u32(ratio * fh);
  std::uint32_t rw = to_u32(ratio * fw);
  // The cap comes after the ratio and before the rounding. With the defaults, 6000 × 800 grows to
  // 7200 × 960, shrinks to about 4000 × 533 and rounds to 4000 × 544.
  if (std::max(rw, rh) > config.max_side_length) {
    const float s = static_cast<float>(config.max_side_length) / static_cast<float>(std::max(rw, rh));
    rh = to_u32(static_cast<float>(rh) * s);
    rw = to_u32(static_cast<float>(rw) * s);
  }
  return {round_to_32(rw), round_to_32(rh)};
}

DetectionInput resize_for_detection(const RgbImage& image, const DetectionResizeConfig& config) {
  DetectionInput input;
  input.original_width = static_cast<float>(image.cols);
  input.original_height = static_cast<float>(image.rows);
  RgbImage source = image;
  if (image.cols + image.rows <= 63 && (image.cols < 32 || image.rows < 32)) {
    // A 20 × 40 image gets a 32 × 40 canvas with its pixels at the top left, so coordinates need
    // no offset. The canvas is a new buffer, which leaves the caller's pixels untouched.
    source = RgbImage(std::max(image.rows, 32), std::max(image.cols, 32), CV_8UC3, cv::Scalar::all(0));
    if (!image.empty()) image.copyTo(source(cv::Rect(0, 0, image.cols, image.rows)));
  }
  input.canvas_width = static_cast<float>(source.cols);
  input.canvas_height = static_cast<float>(source.rows);
  const TargetSize t =
      detection_target_size(static_cast<std::uint32_t>(source.cols), static_cast<std::uint32_t>(source.rows), config);
  if (t.width == static_cast<std::uint32_t>(source.cols) && t.height == static_cast<std::uint32_t>(source.rows)) {
    input.image = source;
  } else {
    input.image = resize_triangle(source, static_cast<int>(t.width), static_cast<int>(t.height));
  }
  return input;
}

}  // namespace vantorel::ocr
