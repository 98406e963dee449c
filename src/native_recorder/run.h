#pragma once
// One recording's own record, shared by the commands and the recording's thread. The outcome
// belongs to the recording, so a thread that outlives its stop never touches a newer one.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "src/native_recorder/video_recorder.h"

namespace vantorel::native_recorder {

struct Run {
  // Settings, fixed at start.
  std::string output_path;
  VideoRegion region;  // width and height already aligned
  std::uint32_t fps = 30;
  std::uint32_t bit_rate = 0;
  std::optional<std::string> audio_device;
  std::chrono::steady_clock::time_point session_start;
  // The grabber the start checked the region with, handed to the recording: opening another
  // display connection would only delay the first frame.
  std::unique_ptr<platform::FrameGrabber> grabber;

  std::mutex mutex;
  std::condition_variable changed;
  // The stop message; the capture waits on it between frames, so a still screen stops at once.
  bool stop_requested = false;
  bool cancelled = false;    // the thread removes its file when it is done
  bool ticker_stop = false;  // the progress ticker ends before the outcome is published
  // The outcome, valid once `done`.
  bool done = false;
  std::optional<std::string> error;
  std::optional<std::string> audio_error;
  std::uint64_t frames_written = 0;
  // How long the file plays: its first frame to the end of its last.
  std::uint64_t recorded_ms = 0;

  std::thread thread;

  void request_stop(bool cancel) {
    std::lock_guard lock(mutex);
    stop_requested = true;
    if (cancel) cancelled = true;
    changed.notify_all();
  }
  // True when the recording's thread completed within the wait.
  template <typename Duration>
  bool wait_done(Duration d) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, d, [&] { return done; });
  }
};

}  // namespace vantorel::native_recorder
