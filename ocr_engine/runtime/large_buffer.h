// Storage for the big float arrays of a recognition batch (the input tensor and the copy of
// the scores), which run to hundreds of megabytes for a wide batch. Such blocks are fresh on
// every batch, so with ordinary 4 KiB pages most of their cost is first-touch page faults;
// blocks of 2 MiB and more are therefore mapped on 2 MiB boundaries and offered to the kernel
// for transparent huge pages (a hint: without them they behave like any other mapping).
// Sizing a buffer without a value leaves its floats unset, so that the first touch of each
// page can happen on the thread that fills it; give a value to have them set.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace vantorel::ocr {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

namespace detail {

inline std::size_t huge_rounded(std::size_t bytes) { return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }

inline void* map_huge(std::size_t bytes) {
  const std::size_t size = huge_rounded(bytes);
  // Over-map by one huge page and trim, so the block starts on a huge-page boundary.
  void* raw = ::mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(std::uintptr_t{kHugePageBytes} - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + size;
  const std::uintptr_t end = start + size + kHugePageBytes;
  if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

inline void unmap_huge(void* block, std::size_t bytes) { ::munmap(block, huge_rounded(bytes)); }

}  // namespace detail

template <class T>
struct LargeBufferAllocator {
  using value_type = T;

  LargeBufferAllocator() noexcept = default;
  template <class U>
  LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePageBytes) return static_cast<T*>(::operator new(bytes));
    return static_cast<T*>(detail::map_huge(bytes));
  }

  void deallocate(T* block, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePageBytes) {
      ::operator delete(block);
    } else {
      detail::unmap_huge(block, bytes);
    }
  }

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const LargeBufferAllocator<U>&) const noexcept {
    return true;
  }
};

using FloatBuffer = std::vector<float, LargeBufferAllocator<float>>;

// Copies `count` floats into `out` (resized to them), in huge-page-sized pieces spread over
// the data-parallel pool, so that the page faults of a fresh block are taken side by side.
void copy_into_buffer(const float* source, std::size_t count, FloatBuffer& out);

}  // namespace vantorel::ocr
