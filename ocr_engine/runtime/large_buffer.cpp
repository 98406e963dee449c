/*
 * Copies floats in parallel, one huge page's worth per task, each task writing its own range.
 */
#include "ocr_engine/runtime/large_buffer.h"

#include <algorithm>
#include <cstring>

#include "ocr_engine/runtime/parallel.h"

namespace vantorel::ocr {

void copy_into_buffer(const float* source, std::size_t count, FloatBuffer& out) {
  out.resize(count);
  constexpr std::size_t piece = kHugePageBytes / sizeof(float);
  // Rounded up: 600000 floats make two pieces, of 524288 and 75712.
  const std::size_t pieces = (count + piece - 1) / piece;
  parallel_for_each_index(pieces, [&](std::size_t i) {
    const std::size_t first = i * piece;
    const std::size_t n = std::min(piece, count - first);
    std::memcpy(out.data() + first, source + first, n * sizeof(float));
  });
}

}  // namespace vantorel::ocr
