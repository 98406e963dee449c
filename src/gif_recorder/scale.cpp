/*
 * Resizes in two passes, since the triangle filter can be applied to each axis on its own. The
 * weights for an axis are worked out once, then every source row is narrowed or widened into a
 * float buffer, and rows of that buffer are summed into output rows. Values are rounded to bytes
 * only at the very end, so the first pass adds no rounding error of its own.
 */
#include "src/gif_recorder/scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantorel::gif_recorder {

namespace {

// For each output position: the first source index and the normalised weights from there.
struct Taps {
  // Output o reads count[o] samples from first[o] on, with weights starting at o * max_taps; slots
  // beyond the count are unused.
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> weights;  // `max_taps` per output position
  std::size_t max_taps = 0;
};

// Both sizes must be at least 1: `out` divides, and `in - 1` would wrap at 0. The caller returns
// early for such sizes.
Taps taps_for(std::uint32_t in, std::uint32_t out) {
  const double ratio = static_cast<double>(in) / out;
  const double scale = std::max(1.0, ratio);  // the filter's width grows when shrinking
  const double support = scale;               // the triangle reaches one (scaled) pixel each side
  Taps t;
  // Rounding the window outwards adds less than one sample at each end, hence the two spare slots.
  t.max_taps = static_cast<std::size_t>(std::ceil(support * 2)) + 2;
  t.first.resize(out);
  t.count.resize(out);
  t.weights.assign(static_cast<std::size_t>(out) * t.max_taps, 0.0f);
  for (std::uint32_t o = 0; o < out; ++o) {
    // Pixel centres lie at half positions. Going from 4 to 2, output 0 is centred at 1.0 and reads
    // samples 0 to 2 with weights 0.75, 0.75 and 0.25, normalised to about 0.43, 0.43 and 0.14.
    const double centre = (o + 0.5) * ratio;
    const auto lo = static_cast<std::int64_t>(std::floor(centre - support));
    const auto hi = static_cast<std::int64_t>(std::ceil(centre + support));
    const std::int64_t start = std::clamp<std::int64_t>(lo, 0, in - 1);
    const std::int64_t end = std::clamp<std::int64_t>(hi, start + 1, in);
    double sum = 0;
    std::size_t n = 0;
    float* w = &t.weights[o * t.max_taps];
    for (std::int64_t i = start; i < end && n < t.max_taps; ++i, ++n) {
      const double d = std::abs((i + 0.5 - centre) / scale);
      w[n] = static_cast<float>(std::max(0.0, 1.0 - d));
      sum += w[n];
    }
    // If no sample has any weight, the first one counts fully, which also avoids dividing by zero.
    if (sum <= 0) {
      w[0] = 1.0f;
      n = std::max<std::size_t>(n, 1);
      sum = 1.0;
    }
    // Windows cut off at an edge sum to less than the others; without this the borders would come
    // out darker.
    for (std::size_t k = 0; k < n; ++k) w[k] = static_cast<float>(w[k] / sum);
    t.first[o] = static_cast<std::uint32_t>(start);
    t.count[o] = static_cast<std::uint32_t>(n);
  }
  return t;
}

// Adding a half rounds to nearest, and clamping comes first because converting an out-of-range
// float is undefined.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

}  // namespace

platform::RgbaImage resize_triangle(const platform::RgbaImage& src, std::uint32_t width, std::uint32_t height) {
  platform::RgbaImage out;
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  // An empty source gives an image of the requested size, all transparent black.
  if (width == 0 || height == 0 || src.width == 0 || src.height == 0) return out;

  // Horizontal pass into floats, then vertical pass into bytes.
  const Taps h = taps_for(src.width, width);
  // Already has the output's width but still the source's height.
  std::vector<float> mid(static_cast<std::size_t>(width) * src.height * 4);
  std::vector<float> row_f(std::size_t{src.width} * 4);
  for (std::uint32_t y = 0; y < src.height; ++y) {
    const std::uint8_t* row = src.row(y);
    for (std::size_t i = 0; i < row_f.size(); ++i) row_f[i] = row[i];
    float* dst = &mid[static_cast<std::size_t>(y) * width * 4];
    for (std::uint32_t x = 0; x < width; ++x) {
      const float* w = &h.weights[x * h.max_taps];
      const float* p = &row_f[std::size_t{h.first[x]} * 4];
      float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
      for (std::uint32_t k = 0; k < h.count[x]; ++k, p += 4) {
        a0 += w[k] * p[0];
        a1 += w[k] * p[1];
        a2 += w[k] * p[2];
        a3 += w[k] * p[3];
      }
      dst[x * 4] = a0;
      dst[x * 4 + 1] = a1;
      dst[x * 4 + 2] = a2;
      dst[x * 4 + 3] = a3;
    }
  }
  const Taps v = taps_for(src.height, height);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // Whole rows at a time, so that the inner loop runs over contiguous memory.
  std::vector<float> acc(stride);
  for (std::uint32_t y = 0; y < height; ++y) {
    const float* w = &v.weights[y * v.max_taps];
    // The accumulator is reused, so the previous row's sums must go first.
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (std::uint32_t k = 0; k < v.count[y]; ++k) {
      const float* src_row = &mid[(std::size_t{v.first[y]} + k) * stride];
      const float wk = w[k];
      for (std::size_t i = 0; i < stride; ++i) acc[i] += wk * src_row[i];
    }
    std::uint8_t* dst = out.row(y);
    for (std::size_t i = 0; i < stride; ++i) dst[i] = to_byte(acc[i]);
  }
  return out;
}

}  // namespace vantorel::gif_recorder
