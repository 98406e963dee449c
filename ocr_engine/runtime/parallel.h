// The process-wide data-parallel pool (oneTBB's default arena). Callers hand it independent
// index ranges; each task writes only its own slot, and the call returns when all are done.
#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstddef>

namespace vantorel::ocr {

// Calls body(i) for every i in [0, count) on the pool.
template <class Body>
void parallel_for_each_index(std::size_t count, Body&& body) {
  if (count == 0) return;
  if (count == 1) {
    body(std::size_t{0});
    return;
  }
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) body(i);
  });
}

}  // namespace vantorel::ocr
