/*
 * One mutex guards the running and cancelled flags; a cancel sets its flag under the lock, then
 * wakes the waiting capture.
 */
#include "src/scrolling_capture/capture_session.h"

namespace vantorel::scrolling {

bool CaptureSession::try_begin() {
  std::lock_guard lock(mutex_);
  if (running_) return false;
  running_ = true;
  cancelled_ = false;
  return true;
}

void CaptureSession::end() {
  std::lock_guard lock(mutex_);
  running_ = false;
  cancelled_ = false;
}

void CaptureSession::cancel() {
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    cancelled_ = true;
  }
  cv_.notify_all();
}

bool CaptureSession::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool CaptureSession::wait_for(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // A timeout without a cancel gives true, and a spurious wakeup only resumes the wait.
  return !cv_.wait_for(lock, duration, [this] { return cancelled_; });
}

}  // namespace vantorel::scrolling
