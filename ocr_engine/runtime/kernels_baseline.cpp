// Baseline variants: plain loops on the x86-64 base instruction set.
#include <cmath>
#include <limits>

#include "ocr_engine/runtime/kernels.h"

namespace vantorel::ocr::kernels {

// Pixels are three interleaved bytes, so p = 2 with k = 1 reads byte 7. The wider variants run
// this same loop for their last pixels.
void channel_affine_baseline(const std::uint8_t* bytes, int k, float a, float b, float* out, std::size_t n) {
  for (std::size_t p = 0; p < n; ++p) {
    const float product = static_cast<float>(bytes[3 * p + k]) * a;
    out[p] = product + b;
  }
}

// NaN fails the comparison and is passed over. Negative zero equals 0.0f, so the last line turns
// it into +0.
float max_value_baseline(const float* values, std::size_t n) {
  float best = -std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < n; ++i) {
    if (values[i] > best) best = values[i];
  }
  return best == 0.0f ? 0.0f : best;
}

// Byte 0 gives −1 and byte 255 gives 1.
void channel_unit_range_baseline(const std::uint8_t* bytes, int k, float* out, std::size_t n) {
  for (std::size_t p = 0; p < n; ++p) {
    const float t = static_cast<float>(bytes[3 * p + k]) / 255.0f + -0.5f;
    out[p] = t + t;
  }
}

}  // namespace vantorel::ocr::kernels
