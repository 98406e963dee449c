#pragma once
// A queue of at most `capacity` items (and, when a weight is given, at most `max_weight` of it:
// bytes, say) between producers and one consumer thread. An item heavier than the whole budget
// still passes alone, into an empty queue. A producer
// either gives up at once when the queue is full (a live capture, which must never stall) or
// waits for room (a page that may be paced). The consumer may leave early, after which every send
// fails and what was queued is discarded.
#include <condition_variable>
#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>

namespace vantorel {

template <typename T>
class BoundedQueue {
 public:
  using Weigh = std::function<std::size_t(const T&)>;

  explicit BoundedQueue(std::size_t capacity, std::size_t max_weight = std::numeric_limits<std::size_t>::max(),
                        Weigh weigh = {})
      : capacity_(capacity), max_weight_(max_weight), weigh_(std::move(weigh)) {}

  // Moves `item` in unless the queue is full, closed or without a consumer; `item` is left as it
  // was on refusal, so the caller keeps its buffers.
  bool try_push(T& item) {
    std::lock_guard lock(mutex_);
    const std::size_t w = weight_of(item);
    if (closed_ || receiver_gone_ || !room_for(w)) return false;
    weight_ += w;
    queue_.push_back(std::move(item));
    changed_.notify_all();
    return true;
  }

  // Waits for room; false once the queue is closed or the consumer has left.
  bool push(T item) {
    const std::size_t w = weight_of(item);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return room_for(w) || receiver_gone_ || closed_; });
    if (receiver_gone_ || closed_) return false;
    weight_ += w;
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
    weight_ -= std::min(weight_, weight_of(item));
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
    weight_ = 0;
    changed_.notify_all();
  }

 private:
  std::size_t weight_of(const T& item) const { return weigh_ ? weigh_(item) : 0; }
  bool room_for(std::size_t w) const {
    return queue_.size() < capacity_ && (queue_.empty() || w <= max_weight_ - std::min(weight_, max_weight_));
  }

  const std::size_t capacity_;
  const std::size_t max_weight_;
  const Weigh weigh_;
  std::size_t weight_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<T> queue_;
  bool closed_ = false;
  bool receiver_gone_ = false;
};

}  // namespace vantorel
