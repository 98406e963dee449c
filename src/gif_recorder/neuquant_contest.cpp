#include "src/gif_recorder/neuquant_contest.h"

#include <immintrin.h>

#include <climits>
#include <cstdlib>

namespace vantorel::gif_recorder {

ContestWinners contest_scalar(int n, const std::int32_t* nb, const std::int32_t* ng, const std::int32_t* nr,
                              std::int32_t* bias, std::int32_t* freq, std::int32_t b, std::int32_t g, std::int32_t r) {
  std::int32_t best = INT32_MAX, best_biased = INT32_MAX;
  ContestWinners w{0, 0};
  for (int i = 0; i < n; ++i) {
    const std::int32_t d = std::abs(nb[i] - b) + std::abs(ng[i] - g) + std::abs(nr[i] - r);
    if (d < best) {
      best = d;
      w.nearest = i;
    }
    const std::int32_t biased = d - (bias[i] >> (kIntBiasShift - kNetBiasShift));
    if (biased < best_biased) {
      best_biased = biased;
      w.biased = i;
    }
    const std::int32_t beta_freq = freq[i] >> kBetaShift;
    freq[i] -= beta_freq;
    bias[i] += beta_freq << kGammaShift;
  }
  return w;
}

// The lowest index among the lanes holding the smallest value.
__attribute__((target("avx2"))) static int reduce_first_min(__m256i value, __m256i index) {
  alignas(32) std::int32_t v[8], ix[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(v), value);
  _mm256_store_si256(reinterpret_cast<__m256i*>(ix), index);
  int best = 0;
  for (int l = 1; l < 8; ++l)
    if (v[l] < v[best] || (v[l] == v[best] && ix[l] < ix[best])) best = l;
  return ix[best];
}

__attribute__((target("avx2"))) ContestWinners contest_avx2(int n, const std::int32_t* nb, const std::int32_t* ng,
                                                            const std::int32_t* nr, std::int32_t* bias,
                                                            std::int32_t* freq, std::int32_t b, std::int32_t g,
                                                            std::int32_t r) {
  const __m256i vb = _mm256_set1_epi32(b), vg = _mm256_set1_epi32(g), vr = _mm256_set1_epi32(r);
  __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i eight = _mm256_set1_epi32(8);
  __m256i best = _mm256_set1_epi32(INT32_MAX), best_at = _mm256_setzero_si256();
  __m256i best_b = best, best_b_at = best_at;
  for (int i = 0; i < n; i += 8) {
    const __m256i d = _mm256_add_epi32(
        _mm256_add_epi32(
            _mm256_abs_epi32(_mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(nb + i)), vb)),
            _mm256_abs_epi32(_mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ng + i)), vg))),
        _mm256_abs_epi32(_mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(nr + i)), vr)));
    __m256i bi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias + i));
    __m256i fr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(freq + i));
    const __m256i biased = _mm256_sub_epi32(d, _mm256_srai_epi32(bi, kIntBiasShift - kNetBiasShift));
    // Strictly smaller only: each lane keeps its earliest minimum.
    const __m256i closer = _mm256_cmpgt_epi32(best, d);
    best = _mm256_min_epi32(best, d);
    best_at = _mm256_blendv_epi8(best_at, index, closer);
    const __m256i closer_b = _mm256_cmpgt_epi32(best_b, biased);
    best_b = _mm256_min_epi32(best_b, biased);
    best_b_at = _mm256_blendv_epi8(best_b_at, index, closer_b);
    const __m256i beta_freq = _mm256_srai_epi32(fr, kBetaShift);
    fr = _mm256_sub_epi32(fr, beta_freq);
    bi = _mm256_add_epi32(bi, _mm256_slli_epi32(beta_freq, kGammaShift));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bias + i), bi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(freq + i), fr);
    index = _mm256_add_epi32(index, eight);
  }
  return {reduce_first_min(best, best_at), reduce_first_min(best_b, best_b_at)};
}

}  // namespace vantorel::gif_recorder
