// The hot per-pixel loops of the pipeline. Each kernel has an AVX2, an SSE4 and a baseline
// variant that give bit-identical results (multiply and add stay separate operations, never
// fused); the variant is chosen from the processor's features on the first call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorel::ocr {

// out[p] = bytes[3p + k] × a + b for p < n.
void channel_affine_kernel(const std::uint8_t* bytes, int k, float a, float b, float* out, std::size_t n);

// Largest value; NaN values are ignored; an empty slice or one of only NaN values gives −∞.
// A zero maximum is always returned as +0.
float max_value_kernel(const float* values, std::size_t n);

// t = bytes[3p + k] / 255 − 0.5, out[p] = t + t for p < n.
void channel_unit_range_kernel(const std::uint8_t* bytes, int k, float* out, std::size_t n);

enum class KernelVariant { Avx2, Sse4, Baseline };

// The variant the processor supports best, by the fixed feature tests.
KernelVariant best_kernel_variant();

namespace kernels {
// Each variant on its own, for the tests that compare them bit for bit.
void channel_affine_avx2(const std::uint8_t*, int, float, float, float*, std::size_t);
void channel_affine_sse4(const std::uint8_t*, int, float, float, float*, std::size_t);
void channel_affine_baseline(const std::uint8_t*, int, float, float, float*, std::size_t);
float max_value_avx2(const float*, std::size_t);
float max_value_sse4(const float*, std::size_t);
float max_value_baseline(const float*, std::size_t);
void channel_unit_range_avx2(const std::uint8_t*, int, float*, std::size_t);
void channel_unit_range_sse4(const std::uint8_t*, int, float*, std::size_t);
void channel_unit_range_baseline(const std::uint8_t*, int, float*, std::size_t);
}  // namespace kernels

}  // namespace vantorel::ocr
