/*
 * Resizes in two passes, across and then down, keeping floats in between so that rounding happens
 * once, at the end. axis_taps works out for each output column and row which source positions
 * count and by how much. The horizontal pass fills a buffer of filtered rows with the column taps,
 * and the vertical pass blends those rows into the output. Within a pass each call writes only its
 * own row, which lets the rows be shared out.
 */
#include "ocr_engine/image/triangle_resize.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ocr_engine/runtime/parallel.h"

namespace vantorel::ocr {
namespace {

// Filter taps of one axis: for output position i, `count[i]` weights from source `first[i]`.
struct AxisTaps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;  // max_taps per output position
  int max_taps = 0;
};

// Both sizes must be positive. For source 4 and target 2 the scale is 2; output 0 has its centre
// at 1.0 and covers sources 0 to 2 with raw weights 0.75, 0.75 and 0.25, which become 3/7, 3/7 and
// 1/7.
AxisTaps axis_taps(int source, int target) {
  AxisTaps taps;
  const double scale = static_cast<double>(source) / static_cast<double>(target);
  // When enlarging, the scale is below 1, but the filter keeps a reach of one pixel so that
  // neighbours are still blended.
  const double widen = std::max(scale, 1.0);
  const double support = widen;
  // The most whole positions a window of this support can touch, used as a fixed stride so that
  // position i starts at i * max_taps.
  taps.max_taps = static_cast<int>(std::ceil(support)) * 2 + 1;
  taps.first.resize(target);
  taps.count.resize(target);
  taps.weights.assign(static_cast<std::size_t>(target) * taps.max_taps, 0.0f);
  for (int i = 0; i < target; ++i) {
    const double centre = (i + 0.5) * scale;
    const int left = std::max(0, static_cast<int>(std::floor(centre - support)));
    const int right = std::min(source, static_cast<int>(std::ceil(centre + support)));
    float* w = &taps.weights[static_cast<std::size_t>(i) * taps.max_taps];
    double total = 0.0;
    int n = 0;
    for (int j = left; j < right && n < taps.max_taps; ++j, ++n) {
      const double weight = std::max(0.0, 1.0 - std::abs((j + 0.5 - centre) / widen));
      w[n] = static_cast<float>(weight);
      total += weight;
    }
    // Windows cut off at the border lose weight; dividing by the total keeps the brightness there
    // unchanged.
    if (total > 0.0) {
      for (int k = 0; k < n; ++k) w[k] = static_cast<float>(w[k] / total);
    }
    taps.first[i] = left;
    taps.count[i] = n;
  }
  return taps;
}

inline std::uint8_t to_byte(float v) {
  // Clamped before the cast, since converting a float outside the byte range is undefined.
  const float r = std::floor(v + 0.5f);
  return static_cast<std::uint8_t>(std::clamp(r, 0.0f, 255.0f));
}

constexpr std::size_t kParallelPixels = 1 << 16;

}  // namespace

RgbImage resize_triangle(const RgbImage& image, int width, int height) {
  if (image.cols == width && image.rows == height) return image.clone();
  RgbImage out(height, width, CV_8UC3, cv::Scalar::all(0));
  // An empty source thus gives a black image of the requested size.
  if (image.empty() || width <= 0 || height <= 0) return out;

  const AxisTaps tx = axis_taps(image.cols, width);
  const AxisTaps ty = axis_taps(image.rows, height);
  const bool parallel = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) >= kParallelPixels;

  // Horizontal pass: every source row to `width` float pixels.
  std::vector<float> rows(static_cast<std::size_t>(image.rows) * width * 3);
  auto horizontal = [&](std::size_t y) {
    const std::uint8_t* src = image.ptr<std::uint8_t>(static_cast<int>(y));
    float* dst = &rows[y * width * 3];
    for (int x = 0; x < width; ++x) {
      const float* w = &tx.weights[static_cast<std::size_t>(x) * tx.max_taps];
      const std::uint8_t* s = src + 3 * tx.first[x];
      float r = 0.0f, g = 0.0f, b = 0.0f;
      for (int k = 0; k < tx.count[x]; ++k) {
        r += w[k] * s[3 * k];
        g += w[k] * s[3 * k + 1];
        b += w[k] * s[3 * k + 2];
      }
      dst[3 * x] = r;
      dst[3 * x + 1] = g;
      dst[3 * x + 2] = b;
    }
  };
  // Vertical pass: every output row from the filtered rows it covers.
  auto vertical = [&](std::size_t y) {
    const float* w = &ty.weights[y * ty.max_taps];
    std::uint8_t* dst = out.ptr<std::uint8_t>(static_cast<int>(y));
    const std::size_t values = static_cast<std::size_t>(width) * 3;
    // Private to the call, so rows running at the same time share no sums.
    std::vector<float> acc(values, 0.0f);
    for (int k = 0; k < ty.count[y]; ++k) {
      const float* src = &rows[static_cast<std::size_t>(ty.first[y] + k) * values];
      const float wk = w[k];
      for (std::size_t i = 0; i < values; ++i) acc[i] += wk * src[i];
    }
    for (std::size_t i = 0; i < values; ++i) dst[i] = to_byte(acc[i]);
  };
  if (parallel) {
    // The vertical pass reads filtered rows from anywhere in its window, so the horizontal pass
    // must be complete before it starts.
    parallel_for_each_index(static_cast<std::size_t>(image.rows), horizontal);
    parallel_for_each_index(static_cast<std::size_t>(height), vertical);
  } else {
    for (int y = 0; y < image.rows; ++y) horizontal(static_cast<std::size_t>(y));
    for (int y = 0; y < height; ++y) vertical(static_cast<std::size_t>(y));
  }
  return out;
}

}  // namespace vantorel::ocr
