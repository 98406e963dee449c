// Variant selection: each kernel is a process-wide function reference that starts as a
// selector; the first call tests the processor, stores the chosen variant and goes on in it.
#include <atomic>

#include "ocr_engine/runtime/kernels.h"

namespace vantorel::ocr {
namespace {

using AffineFn = void (*)(const std::uint8_t*, int, float, float, float*, std::size_t);
using MaxFn = float (*)(const float*, std::size_t);
using UnitFn = void (*)(const std::uint8_t*, int, float*, std::size_t);

// Declared ahead because the pointers below start out with their addresses.
void select_affine(const std::uint8_t*, int, float, float, float*, std::size_t);
float select_max(const float*, std::size_t);
void select_unit(const std::uint8_t*, int, float*, std::size_t);

// Relaxed order is enough for these pointers: they lead to code and publish no other data, and
// threads that race through a selector all store the same choice.
std::atomic<AffineFn> g_affine{&select_affine};
std::atomic<MaxFn> g_max{&select_max};
std::atomic<UnitFn> g_unit{&select_unit};

// All three candidates share one type, so a variant with another signature does not compile.
// Baseline leaves the switch and takes the final return.
template <class Fn>
Fn pick(KernelVariant v, Fn avx2, Fn sse4, Fn baseline) {
  switch (v) {
    case KernelVariant::Avx2:
      return avx2;
    case KernelVariant::Sse4:
      return sse4;
    case KernelVariant::Baseline:
      break;
  }
  return baseline;
}

// Has the signature of the kernel itself, so the first caller gets its result from this very call:
// choose, store, then run the chosen variant on the same arguments.
void select_affine(const std::uint8_t* bytes, int k, float a, float b, float* out, std::size_t n) {
  AffineFn fn = pick<AffineFn>(best_kernel_variant(), kernels::channel_affine_avx2, kernels::channel_affine_sse4,
                               kernels::channel_affine_baseline);
  g_affine.store(fn, std::memory_order_relaxed);
  fn(bytes, k, a, b, out, n);
}

// Threads that arrive before the store is visible each repeat the selection, which costs time but
// gives the same result.
float select_max(const float* values, std::size_t n) {
  MaxFn fn =
      pick<MaxFn>(best_kernel_variant(), kernels::max_value_avx2, kernels::max_value_sse4, kernels::max_value_baseline);
  g_max.store(fn, std::memory_order_relaxed);
  return fn(values, n);
}

void select_unit(const std::uint8_t* bytes, int k, float* out, std::size_t n) {
  UnitFn fn = pick<UnitFn>(best_kernel_variant(), kernels::channel_unit_range_avx2, kernels::channel_unit_range_sse4,
                           kernels::channel_unit_range_baseline);
  g_unit.store(fn, std::memory_order_relaxed);
  fn(bytes, k, out, n);
}

}  // namespace

KernelVariant best_kernel_variant() {
  __builtin_cpu_init();
  // The variants use byte shuffles (SSSE3) and byte widening (SSE4.1), so those are tested too. A
  // processor with AVX2 but no FMA fails this test and goes on to the SSE4 one.
  if (__builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
      __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3")) {
    return KernelVariant::Avx2;
  }
  if (__builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("ssse3")) {
    return KernelVariant::Sse4;
  }
  return KernelVariant::Baseline;
}

// Once the choice is stored, a call costs one atomic load and one indirect call.
void channel_affine_kernel(const std::uint8_t* bytes, int k, float a, float b, float* out, std::size_t n) {
  g_affine.load(std::memory_order_relaxed)(bytes, k, a, b, out, n);
}

float max_value_kernel(const float* values, std::size_t n) { return g_max.load(std::memory_order_relaxed)(values, n); }

void channel_unit_range_kernel(const std::uint8_t* bytes, int k, float* out, std::size_t n) {
  g_unit.load(std::memory_order_relaxed)(bytes, k, out, n);
}

}  // namespace vantorel::ocr
