// SSE4 variants. Built with the matching instruction-set flags and without contraction,
// so every product and sum rounds exactly as in the baseline loops.
#include <immintrin.h>

#include <cmath>
#include <limits>

#include "ocr_engine/runtime/kernels.h"

namespace vantorel::ocr::kernels {
namespace {

// Bytes k, k+3, k+6, k+9 of a 16-byte block, widened to four 32-bit lanes.
inline __m128i pick4(const std::uint8_t* block, int k) {
  const char z = static_cast<char>(0x80);
  const char c = static_cast<char>(k);
  const __m128i mask = _mm_setr_epi8(c, static_cast<char>(c + 3), static_cast<char>(c + 6), static_cast<char>(c + 9), z,
                                     z, z, z, z, z, z, z, z, z, z, z);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), mask);
}

// 4 pixels of channel k as floats; reads 16-byte blocks, so the caller keeps a margin.
inline __m128 load_channel(const std::uint8_t* bytes, std::size_t p, int k) {
  return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(pick4(bytes + 3 * p, k)));
}

constexpr std::size_t kMargin = 6;  // last byte read: 3p + 15 < 3n

inline float horizontal_max(__m128 v) {
  alignas(32) float lanes[4];
  _mm_storeu_ps(lanes, v);
  float best = lanes[0];
  for (int i = 1; i < 4; ++i) {
    if (lanes[i] > best) best = lanes[i];
  }
  return best;
}

}  // namespace

void channel_affine_sse4(const std::uint8_t* bytes, int k, float a, float b, float* out, std::size_t n) {
  const __m128 va = _mm_set1_ps(a);
  const __m128 vb = _mm_set1_ps(b);
  std::size_t p = 0;
  for (; p + kMargin <= n; p += 4) {
    _mm_storeu_ps(out + p, _mm_add_ps(_mm_mul_ps(load_channel(bytes, p, k), va), vb));
  }
  for (; p < n; ++p) {
    const float product = static_cast<float>(bytes[3 * p + k]) * a;
    out[p] = product + b;
  }
}

float max_value_sse4(const float* values, std::size_t n) {
  // max(x, acc) yields acc when x is NaN, so NaN values drop out.
  __m128 acc = _mm_set1_ps(-std::numeric_limits<float>::infinity());
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) acc = _mm_max_ps(_mm_loadu_ps(values + i), acc);
  float best = horizontal_max(acc);
  for (; i < n; ++i) {
    if (values[i] > best) best = values[i];
  }
  return best == 0.0f ? 0.0f : best;
}

void channel_unit_range_sse4(const std::uint8_t* bytes, int k, float* out, std::size_t n) {
  const __m128 scale = _mm_set1_ps(255.0f);
  const __m128 shift = _mm_set1_ps(-0.5f);
  std::size_t p = 0;
  for (; p + kMargin <= n; p += 4) {
    const __m128 t = _mm_add_ps(_mm_div_ps(load_channel(bytes, p, k), scale), shift);
    _mm_storeu_ps(out + p, _mm_add_ps(t, t));
  }
  for (; p < n; ++p) {
    const float t = static_cast<float>(bytes[3 * p + k]) / 255.0f + -0.5f;
    out[p] = t + t;
  }
}

}  // namespace vantorel::ocr::kernels
