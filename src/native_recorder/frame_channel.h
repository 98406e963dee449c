#pragma once
// The frames between a recording's capture and its encoder.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "src/core/bounded_queue.h"

namespace vantorel::native_recorder {

struct RecorderFrame {
  std::vector<std::uint8_t> pixels;  // BGRA, bottom row first, packed
  std::int64_t time_hns = 0;
};

// The frames between the capture and the encoder: at most 8 wait; the capture never blocks, a
// frame that finds the queue full is dropped. Buffers come back for reuse, since a fresh 8 MB
// buffer per 1080p frame would cost a page fault per page.
class FrameChannel {
 public:
  static constexpr std::size_t kCapacity = 8;

  explicit FrameChannel(std::size_t frame_bytes) : frame_bytes_(frame_bytes), queue_(kCapacity) {}

  std::vector<std::uint8_t> take_buffer() {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      auto b = std::move(free_.back());
      free_.pop_back();
      return b;
    }
    return std::vector<std::uint8_t>(frame_bytes_, 0);
  }
  void give_back(std::vector<std::uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    if (free_.size() < kCapacity + 2) free_.push_back(std::move(buffer));
  }
  bool try_push(RecorderFrame& frame) { return queue_.try_push(frame); }
  std::optional<RecorderFrame> pop() { return queue_.pop(); }
  void close() { queue_.close(); }

 private:
  std::size_t frame_bytes_;
  std::mutex mutex_;  // guards the free buffers; the queue has its own
  std::vector<std::vector<std::uint8_t>> free_;
  BoundedQueue<RecorderFrame> queue_;
};

}  // namespace vantorel::native_recorder
