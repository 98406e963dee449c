#pragma once
// The one scrolling capture that may run at a time, and its cancel. A cancel wakes the capture
// from any wait at once, so it answers quickly whatever delay the caller asked for.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vantorel::scrolling {

class CaptureSession {
 public:
  // Marks a capture as running; false when one already runs.
  bool try_begin();
  void end();

  // Cancels the running capture, if any; a later capture starts uncancelled.
  void cancel();
  bool cancelled() const;
  // Waits; false when the capture was cancelled before or during the wait.
  bool wait_for(std::chrono::milliseconds duration);

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool running_ = false;
  bool cancelled_ = false;
};

// Holds the session for one capture.
class SessionClaim {
 public:
  explicit SessionClaim(CaptureSession& s) : s_(s) {}
  ~SessionClaim() { s_.end(); }
  SessionClaim(const SessionClaim&) = delete;
  SessionClaim& operator=(const SessionClaim&) = delete;

 private:
  CaptureSession& s_;
};

}  // namespace vantorel::scrolling
