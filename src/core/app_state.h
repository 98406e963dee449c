#pragma once
// Process-wide values that the shell hands to commands and handlers.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace vantorel {

struct PendingNotification {
  std::string file_path;
  std::uint64_t file_size = 0;
  std::uint64_t duration_ms = 0;
  std::string media_kind;
  std::optional<std::uint64_t> frame_count;
  bool auto_saved = false;
};

template <typename T>
class Guarded {
 public:
  std::optional<T> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(std::optional<T> v) {
    std::lock_guard lock(mutex_);
    value_ = std::move(v);
  }
  std::optional<T> take() {
    std::lock_guard lock(mutex_);
    auto v = std::move(value_);
    value_.reset();
    return v;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<T> value_;
};

struct PendingNotificationState : Guarded<PendingNotification> {};
// The launch action without its "--action=" prefix.
struct PendingTaskbarAction : Guarded<std::string> {};

}  // namespace vantorel
