#pragma once
// The screen recorder: one recording at a time of a rectangle of the primary monitor, as H.264
// MP4 with optional microphone sound. Start returns at once; the recording runs on its own thread.
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/frame_grabber.h"
#include "platform/video_encoder.h"

namespace vantorel::native_recorder {

struct VideoRegion {
  std::int32_t x = 0;  // relative to the primary monitor's top-left corner
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct RecordingResult {
  std::string file_path;
  std::uint64_t file_size = 0;
  std::uint64_t duration_ms = 0;
  // Why the recording has no microphone sound although one was asked for.
  std::optional<std::string> audio_error;
};
nlohmann::ordered_json to_json(const RecordingResult& r);

struct MicrophoneFormat {
  std::uint32_t sample_rate = 44'100;
  std::uint16_t channels = 2;
};

// A running microphone; it stops when destroyed, after its last callback has returned.
class MicrophoneStream {
 public:
  virtual ~MicrophoneStream() = default;
};

// What a recording needs of the machine's microphones.
struct MicrophoneAccess {
  // Friendly names of the input devices, in the system's order. Throws std::runtime_error with
  // the audio library's description.
  std::function<std::vector<std::string>()> list;
  // Starts recording the named device as interleaved 32-bit floats at its own format, which it
  // writes to `format`. Blocks arrive on the library's thread, each with the moment its first
  // sample was captured. Throws std::runtime_error.
  std::function<std::unique_ptr<MicrophoneStream>(
      const std::string& name, MicrophoneFormat& format,
      std::function<void(std::span<const float>, std::chrono::steady_clock::time_point)> on_data,
      std::function<void(const std::string&)> on_error)>
      open;
};

struct RecorderPlatform {
  platform::FrameGrabberFactory grabber;
  platform::VideoEncoderFactory encoder;
  MicrophoneAccess microphone;
  std::function<void(const std::string& event, const nlohmann::ordered_json& payload)> emit;
  std::filesystem::path temp_folder;
  // Whether a window of this app, as the display server shows it now, covers the whole region:
  // the region picker on its way out. Absent: nothing is waited for.
  std::function<bool(const platform::ScreenRect& region)> own_window_over;
  // How long the first picture waits for such a window to go.
  std::chrono::milliseconds picker_wait{2'000};
};

// A refusal with the text the front end shows.
class RecorderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::uint32_t kMinRegion = 64;
// The tool bars offer 24, 30 and 60 frames a second.
inline constexpr std::uint32_t kMaxFps = 60;  // named in the refusal's text
std::uint32_t bit_rate_for_quality(std::uint32_t quality);
inline std::uint32_t align16(std::uint32_t v) { return v & ~15u; }

struct Run;

class VideoRecorder {
 public:
  explicit VideoRecorder(RecorderPlatform platform);
  ~VideoRecorder();  // waits for a running recording's thread
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  void start(const VideoRegion& region, std::uint32_t fps, std::uint32_t quality,
             std::optional<std::string> audio_device);
  RecordingResult stop();
  void pause();
  void resume();
  void cancel();
  std::vector<std::string> audio_devices();

  bool is_recording() const;
  bool is_paused() const { return is_paused_.load(); }
  std::uint64_t frame_count() const { return frame_count_.load(); }

  // How long stop waits for the recording to be completed (encoder drain and final rewrite),
  // plus a second for every 50 MB already written.
  std::chrono::milliseconds stop_timeout{15'000};

 private:
  friend class SessionAccess;

  std::uint64_t elapsed_ms_locked(std::chrono::steady_clock::time_point now) const;
  // A recording that ended by itself frees the recorder, unless a stop or cancel has taken it.
  void release_flag(const std::shared_ptr<Run>& run);
  void finish_run(const std::shared_ptr<Run>& run);
  void progress_loop(std::shared_ptr<Run> run);

  // Every change of state happens under mutex_; waits for the recording's thread happen outside it.
  enum class State { Idle, Starting, Running, Stopping };

  RecorderPlatform platform_;
  std::atomic<bool> is_paused_{false};
  std::atomic<std::uint64_t> frame_count_{0};
  std::atomic<std::uint64_t> paused_total_ms_{0};

  mutable std::mutex mutex_;  // guards everything below
  State state_ = State::Idle;
  std::optional<std::chrono::steady_clock::time_point> pause_started_at_;
  std::shared_ptr<Run> run_;  // the newest recording, until stop or cancel takes it
  std::chrono::steady_clock::time_point segment_start_;
  std::uint64_t accumulated_ms_ = 0;
  std::vector<std::shared_ptr<Run>> runs_;  // finished recordings' threads are joined on the next start
};

}  // namespace vantorel::native_recorder
