#pragma once
// The inner loop of NeuQuant's learning: one pass over every neuron that finds the nearest one
// and the one nearest after its bias, and decays every neuron's frequency. Two builds of one
// loop: plain, and AVX2 for processors that have it; both give the same results.
#include <cstdint>

namespace vantorel::gif_recorder {

inline constexpr int kNetBiasShift = 4;   // colour values carry 4 fractional bits
inline constexpr int kIntBiasShift = 16;  // frequency and bias carry 16
inline constexpr int kGammaShift = 10;
inline constexpr int kBetaShift = 10;

struct ContestWinners {
  int nearest;
  int biased;
};

// `n` neurons as separate b, g, r arrays with their bias and frequency (updated in place).
// contest_avx2 needs `n` to be a multiple of 8.
ContestWinners contest_scalar(int n, const std::int32_t* nb, const std::int32_t* ng, const std::int32_t* nr,
                              std::int32_t* bias, std::int32_t* freq, std::int32_t b, std::int32_t g, std::int32_t r);
ContestWinners contest_avx2(int n, const std::int32_t* nb, const std::int32_t* ng, const std::int32_t* nr,
                            std::int32_t* bias, std::int32_t* freq, std::int32_t b, std::int32_t g, std::int32_t r);

}  // namespace vantorel::gif_recorder
