// AVX2 variants. Built with the matching instruction-set flags and without contraction,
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

// 8 pixels of channel k as floats; reads 16-byte blocks, so the caller keeps a margin.
inline __m256 load_channel(const std::uint8_t* bytes, std::size_t p, int k) {
  const __m128i lo = pick4(bytes + 3 * p, k);
  const __m128i hi = pick4(bytes + 3 * p + 12, k);
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpacklo_epi32(lo, hi)));
}

constexpr std::size_t kMargin = 10;  // last byte read: 3p + 27 < 3n

inline float horizontal_max(__m256 v) {
  alignas(32) float lanes[8];
  _mm256_storeu_ps(lanes, v);
  float best = lanes[0];
  for (int i = 1; i < 8; ++i) {
    if (lanes[i] > best) best = lanes[i];
  }
  return best;
}

}  // namespace

void channel_affine_avx2(const std::uint8_t* bytes, int k, float a, float b, float* out, std::size_t n) {
  const __m256 va = _mm256_set1_ps(a);
  const __m256 vb = _mm256_set1_ps(b);
  std::size_t p = 0;
  for (; p + kMargin <= n; p += 8) {
    _mm256_storeu_ps(out + p, _mm256_add_ps(_mm256_mul_ps(load_channel(bytes, p, k), va), vb));
  }
  for (; p < n; ++p) {
    const float product = static_cast<float>(bytes[3 * p + k]) * a;
    out[p] = product + b;
  }
}

float max_value_avx2(const float* values, std::size_t n) {
  // max(x, acc) yields acc when x is NaN, so NaN values drop out.
  __m256 acc = _mm256_set1_ps(-std::numeric_limits<float>::infinity());
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) acc = _mm256_max_ps(_mm256_loadu_ps(values + i), acc);
  float best = horizontal_max(acc);
  for (; i < n; ++i) {
    if (values[i] > best) best = values[i];
  }
  return best == 0.0f ? 0.0f : best;
}

void channel_unit_range_avx2(const std::uint8_t* bytes, int k, float* out, std::size_t n) {
  const __m256 scale = _mm256_set1_ps(255.0f);
  const __m256 shift = _mm256_set1_ps(-0.5f);
  std::size_t p = 0;
  for (; p + kMargin <= n; p += 8) {
    const __m256 t = _mm256_add_ps(_mm256_div_ps(load_channel(bytes, p, k), scale), shift);
    _mm256_storeu_ps(out + p, _mm256_add_ps(t, t));
  }
  for (; p < n; ++p) {
    const float t = static_cast<float>(bytes[3 * p + k]) / 255.0f + -0.5f;
    out[p] = t + t;
  }
}

}  // namespace vantorel::ocr::kernels
