// Time to serve each embedded file (lookup, brotli decode, content type), as the scheme handler does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "context/assets.h"

int main() {
  using clock = std::chrono::steady_clock;
  const auto table = vantorel::context::AssetTable::embedded();
  double worst_small = 0, worst_cold = 0;
  std::size_t files = 0;
  for (const auto& e : table.entries()) {
    // The first request of a file decodes it; later ones are served from the decoded copy.
    const auto c0 = clock::now();
    if (!vantorel::context::serve(table, e.key)) return 1;
    const double cold = std::chrono::duration<double, std::milli>(clock::now() - c0).count();
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
      const auto t0 = clock::now();
      auto served = vantorel::context::serve(table, e.key);
      const auto t1 = clock::now();
      if (!served) return 1;
      times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%-60.*s %9zu bytes  first %.3f ms  then median %.4f ms\n", static_cast<int>(e.key.size()),
                e.key.data(), e.decoded_size, cold, median);
    if (e.decoded_size < 1000000) {
      worst_small = std::max(worst_small, median);
      worst_cold = std::max(worst_cold, cold);
    }
    ++files;
  }
  std::printf(
      "files: %zu; below 1 MB: slowest repeat median %.4f ms (goal: under 1 ms), slowest first decode %.3f ms\n", files,
      worst_small, worst_cold);
  return 0;
}
