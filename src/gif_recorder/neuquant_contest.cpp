/*
 * Runs the two per-sample steps of learning over separate blue, green and red arrays. A contest
 * measures each neuron's summed channel distance to the sample, notes the nearest with and without
 * bias, and in the same pass shifts frequency into bias. A pull then moves a run of neurons
 * towards the sample by their weights. Each step has a scalar and an AVX2 form that must agree bit
 * for bit, so ties go to the lowest index and divisions truncate towards zero in both. The caller
 * has to know that the processor has AVX2 before choosing that form.
 */
#include "src/gif_recorder/neuquant_contest.h"

#include <immintrin.h>

#include <climits>
#include <cstdlib>

namespace vantorel::gif_recorder {

ContestWinners contest_scalar(int n, const std::int32_t* nb, const std::int32_t* ng, const std::int32_t* nr,
                              std::int32_t* bias, std::int32_t* freq, std::int32_t b, std::int32_t g, std::int32_t r) {
  // Both minima start at the largest value, so the first neuron with a smaller distance takes
  // them; with no neurons both winners stay 0.
  std::int32_t best = INT32_MAX, best_biased = INT32_MAX;
  ContestWinners w{0, 0};
  for (int i = 0; i < n; ++i) {
    const std::int32_t d = std::abs(nb[i] - b) + std::abs(ng[i] - g) + std::abs(nr[i] - r);
    if (d < best) {
      best = d;
      w.nearest = i;
    }
    // Brings the bias from 16 fractional bits to the 4 of the distance: a bias of 65536 (1.0)
    // becomes 16. The bias read here is the one from before this pass changes it below.
    const std::int32_t biased = d - (bias[i] >> (kIntBiasShift - kNetBiasShift));
    if (biased < best_biased) {
      best_biased = biased;
      w.biased = i;
    }
    // A frequency of 5000 gives 4: it falls to 4996 and the bias rises by 4096, which is 1 in
    // distance units. From 0 to 1023 the shift gives 0 and neither changes. The winners decay like
    // the others and get nothing back here.
    const std::int32_t beta_freq = freq[i] >> kBetaShift;
    freq[i] -= beta_freq;
    bias[i] += beta_freq << kGammaShift;
  }
  return w;
}

// The smallest of eight lanes, in every lane.
__attribute__((target("avx2"))) static __m256i lanes_min(__m256i v) {
  // Each step folds the vector onto itself: 128-bit halves, then pairs, then neighbours. The
  // halves need a permute because the 32-bit shuffle can't cross them.
  v = _mm256_min_epi32(v, _mm256_permute2x128_si256(v, v, 1));
  v = _mm256_min_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm256_min_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
}

// The lowest index among the lanes holding the smallest value.
__attribute__((target("avx2"))) static int reduce_first_min(__m256i value, __m256i index) {
  const __m256i smallest = lanes_min(value);
  // Losing lanes get INT32_MAX so that they can't win the second minimum. Values 7, 3, 9, 3 with
  // indexes 8, 17, 2, 11 leave 17 and 11, giving 11: the lower lane may well hold the later
  // neuron.
  const __m256i candidates =
      _mm256_blendv_epi8(_mm256_set1_epi32(INT32_MAX), index, _mm256_cmpeq_epi32(value, smallest));
  return _mm256_cvtsi256_si32(lanes_min(candidates));
}

// Handles whole blocks of eight with no scalar tail, so another `n` would read and write beyond
// the arrays. Loads and stores are unaligned, so the arrays need no special alignment.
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
    // The arithmetic shift keeps the sign of a negative bias. As in the scalar loop, this must
    // come before the bias is updated.
    const __m256i biased = _mm256_sub_epi32(d, _mm256_srai_epi32(bi, kIntBiasShift - kNetBiasShift));
    // Strictly smaller only: each lane keeps its earliest minimum.
    const __m256i closer = _mm256_cmpgt_epi32(best, d);
    // The mask has to be taken before the minimum is lowered; afterwards no lane would compare
    // greater and the index would never move.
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

void pull_scalar(int n, std::int32_t* nb, std::int32_t* ng, std::int32_t* nr, const std::int32_t* weights,
                 std::int32_t b, std::int32_t g, std::int32_t r) {
  // A divisor, not a shift: halving a difference of -3 must give -1, where a shift gives -2. So 57
  // pulled half way to 60 becomes 58. A weight of 2^18 lands exactly on the sample.
  constexpr std::int64_t kDiv = std::int64_t{1} << kAlphaRadBiasShift;
  for (int i = 0; i < n; ++i) {
    const std::int64_t a = weights[i];
    nb[i] -= static_cast<std::int32_t>(a * (nb[i] - b) / kDiv);
    ng[i] -= static_cast<std::int32_t>(a * (ng[i] - g) / kDiv);
    nr[i] -= static_cast<std::int32_t>(a * (nr[i] - r) / kDiv);
  }
}

// a * (p - t) / 2^18 rounded towards zero, as integer division does.
__attribute__((target("avx2"))) static __m256i pulled(__m256i p, __m256i t, __m256i a) {
  // Only the low 32 bits of the product are kept. The largest colour difference, 255 * 16 = 4080,
  // times 2^18 is about 1.07 billion and still fits.
  const __m256i x = _mm256_mullo_epi32(a, _mm256_sub_epi32(p, t));
  // Adds 2^18 - 1 to negative products only, which turns the shift's rounding down into rounding
  // towards zero: -393216 (-1.5) becomes -131073, and shifted gives -1.
  const __m256i fix = _mm256_and_si256(_mm256_srai_epi32(x, 31), _mm256_set1_epi32((1 << kAlphaRadBiasShift) - 1));
  return _mm256_sub_epi32(p, _mm256_srai_epi32(_mm256_add_epi32(x, fix), kAlphaRadBiasShift));
}

__attribute__((target("avx2"))) void pull_avx2(int n, std::int32_t* nb, std::int32_t* ng, std::int32_t* nr,
                                               const std::int32_t* weights, std::int32_t b, std::int32_t g,
                                               std::int32_t r) {
  const __m256i vb = _mm256_set1_epi32(b), vg = _mm256_set1_epi32(g), vr = _mm256_set1_epi32(r);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
    auto* pb = reinterpret_cast<__m256i*>(nb + i);
    auto* pg = reinterpret_cast<__m256i*>(ng + i);
    auto* pr = reinterpret_cast<__m256i*>(nr + i);
    _mm256_storeu_si256(pb, pulled(_mm256_loadu_si256(pb), vb, a));
    _mm256_storeu_si256(pg, pulled(_mm256_loadu_si256(pg), vg, a));
    _mm256_storeu_si256(pr, pulled(_mm256_loadu_si256(pr), vr, a));
  }
  // The last 0 to 7 neurons go through the scalar loop, so `n` may be any length here, unlike in
  // the contest.
  pull_scalar(n - i, nb + i, ng + i, nr + i, weights + i, b, g, r);
}

}  // namespace vantorel::gif_recorder
