/*
 * Hands out the indexes 0 to n - 1 through one atomic counter, so a thread that finishes early
 * takes the next one, and rethrows the first caught exception after the helpers have joined.
 */
#pragma once
// Runs n independent jobs on up to the machine's cores; the calling thread takes part.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vantorel::capture {

template <typename F>
void parallel_for(std::size_t n, F&& job) {
  if (n == 0) return;
  // hardware_concurrency may return 0; without the lower bound of 1 the subtraction below would
  // wrap.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // The caller is one of the workers: 3 jobs on 8 cores start 2 helpers, and a single job starts
  // none.
  const std::size_t helpers = std::min(n, cores) - 1;
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&] {
    for (std::size_t i = next++; i < n; i = next++) {
      try {
        job(i);
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        // A failed job does not stop the rest; the remaining indexes still run.
        if (!failure) failure = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
    work();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vantorel::capture
