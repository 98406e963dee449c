/*
 * Shares the indices of a loop between the calling thread and detached helper threads. A call puts
 * several references to one batch in a queue; each thread that picks one up claims indices from a
 * shared counter until they run out. The caller works too, then waits for indices claimed
 * elsewhere.
 */
#include "src/core/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vantorel {
namespace {

struct Batch {
  std::size_t n = 0;
  // Borrowed from the caller of parallel_for. A helper that arrives after the call has returned
  // finds next at n or above and never touches it.
  const std::function<void(std::size_t)>* job = nullptr;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable cv;
  std::size_t finished = 0;
  std::exception_ptr failure;

  // Claims and runs jobs until none are left.
  void work() {
    for (std::size_t i = next++; i < n; i = next++) {
      std::exception_ptr error;
      try {
        (*job)(i);
      } catch (...) {
        // Caught here because an exception leaving a helper thread would end the process.
        error = std::current_exception();
      }
      std::lock_guard lock(mutex);
      if (error && !failure) failure = error;
      // Counted under the mutex, failed jobs included, so the waiting caller can't miss the last
      // one.
      if (++finished == n) cv.notify_all();
    }
  }
};

class Helpers {
 public:
  static Helpers& instance() {
    // Never destroyed: helpers may still be parked when the process exits.
    static Helpers* helpers = new Helpers(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return *helpers;
  }

  std::size_t size() const { return threads_.size(); }

  void offer(const std::shared_ptr<Batch>& batch, std::size_t copies) {
    {
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < copies; ++i) queue_.push_back(batch);
    }
    cv_.notify_all();
  }

 private:
  explicit Helpers(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { loop(); });
    for (auto& t : threads_) t.detach();
  }

  void loop() {
    for (;;) {
      std::shared_ptr<Batch> batch;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return !queue_.empty(); });
        batch = std::move(queue_.front());
        queue_.pop_front();
      }
      batch->work();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<Batch>> queue_;
  std::vector<std::thread> threads_;
};

}  // namespace

void parallel_for(std::size_t n, const std::function<void(std::size_t)>& job) {
  if (n == 0) return;
  if (n == 1) {
    job(0);
    return;
  }
  auto batch = std::make_shared<Batch>();
  batch->n = n;
  batch->job = &job;
  Helpers& helpers = Helpers::instance();
  // With n = 3 and 7 helpers, two references are queued and the caller is the third worker.
  helpers.offer(batch, std::min(n - 1, helpers.size()));
  batch->work();
  std::unique_lock lock(batch->mutex);
  batch->cv.wait(lock, [&] { return batch->finished == n; });
  if (batch->failure) std::rethrow_exception(batch->failure);
}

}  // namespace vantorel
