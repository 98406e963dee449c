#include "src/app/allocator.h"

#include <malloc.h>

#include <mutex>

namespace vantorel {

void tune_allocator_for_large_buffers() {
  static std::once_flag once;
  std::call_once(once, [] {
    constexpr int kMmapThreshold = 512 << 20;  // above the largest frame a capture handles at once
    constexpr int kTrimThreshold = 1024 << 20;
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  });
}

}  // namespace vantorel
