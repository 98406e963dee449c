#pragma once
// The inner loops of NeuQuant's learning: the contest, one pass over every neuron that finds the
// nearest one and the one nearest after its bias and decays every neuron's frequency; and the
// pull of a winner's neighbours towards the sample. Each in two builds: plain, and AVX2 for
// processors that have it; both give the same results.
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

// Moves `n` neurons towards a colour: each by weight / 2^18 of its distance, truncated towards
// zero. Weights are at most 2^18, so every product fits in 32 bits.
inline constexpr int kAlphaRadBiasShift = 18;
void pull_scalar(int n, std::int32_t* nb, std::int32_t* ng, std::int32_t* nr, const std::int32_t* weights,
                 std::int32_t b, std::int32_t g, std::int32_t r);
void pull_avx2(int n, std::int32_t* nb, std::int32_t* ng, std::int32_t* nr, const std::int32_t* weights, std::int32_t b,
               std::int32_t g, std::int32_t r);

}  // namespace vantorel::gif_recorder
