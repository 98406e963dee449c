#pragma once
// A queue of at most `capacity` items between producers and one consumer thread. A producer
// either gives up at once when the queue is full (a live capture, which must never stall) or
// waits for room (a page that may be paced). The consumer may leave early, after which every send
// fails and what was queued is discarded.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace vantorel {

template <typename T>
class BoundedQueue {
 public:
  explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}

  // Moves `item` in unless the queue is full, closed or without a consumer; `item` is left as it
  // was on refusal, so the caller keeps its buffers.
  bool try_push(T& item) {
    std::lock_guard lock(mutex_);
    if (closed_ || receiver_gone_ || queue_.size() >= capacity_) return false;
    queue_.push_back(std::move(item));
    changed_.notify_all();
    return true;
  }

  // Waits for room; false once the queue is closed or the consumer has left.
  bool push(T item) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.size() < capacity_ || receiver_gone_ || closed_; });
    if (receiver_gone_ || closed_) return false;
    queue_.push_back(std::move(item));
    changed_.notify_all();
    return true;
  }

  // The next item; nothing once the queue is closed and drained.
  std::optional<T> pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !queue_.empty() || closed_; });
    if (queue_.empty()) return std::nullopt;
    T item = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();
    return item;
  }

  // No more sends; the consumer still drains what is queued.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

  // The consumer has stopped: waiting producers are released and the queue is discarded.
  void drop_receiver() {
    std::lock_guard lock(mutex_);
    receiver_gone_ = true;
    queue_.clear();
    changed_.notify_all();
  }

 private:
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<T> queue_;
  bool closed_ = false;
  bool receiver_gone_ = false;
};

}  // namespace vantorel
