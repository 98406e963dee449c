#pragma once
// The voice recorder: the microphone alone, held in memory as 16-bit samples and written as one
// WAV file into the temporary folder when the recording stops. One recording at a time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/audio_input.h"

namespace vantorel::voice_recorder {

struct VoiceResult {
  std::string file_path;
  std::uint64_t file_size = 0;
  std::uint64_t duration_ms = 0;
  // The recording reached the largest size a WAV file (or the memory budget) allows; everything
  // after that moment was left out.
  bool size_limit_reached = false;
};
nlohmann::ordered_json to_json(const VoiceResult& r);

// A refusal with the text the front end shows.
class VoiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Clock = std::chrono::steady_clock;

struct VoicePlatform {
  std::shared_ptr<platform::AudioInput> input;
  std::function<void(const std::string& event, const nlohmann::ordered_json& payload)> emit;
  std::filesystem::path temp_folder;  // empty: the system's temporary folder at each start
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  // Samples kept at most (all channels counted); 0 picks the WAV header's limit, lowered to a
  // quarter of the machine's memory.
  std::uint64_t max_samples = 0;
  // How long a stop waits for the sound the server heard before it but has not handed on yet.
  std::chrono::milliseconds drain_limit{2'500};
};

// Device ids that mean "the default input device".
bool means_default_device(const std::optional<std::string>& id);

class VoiceRecorder {
 public:
  explicit VoiceRecorder(VoicePlatform platform);
  ~VoiceRecorder();  // ends a running capture and the ticker; keeps no file
  VoiceRecorder(const VoiceRecorder&) = delete;
  VoiceRecorder& operator=(const VoiceRecorder&) = delete;

  void start(const std::optional<std::string>& device_id);
  void pause();
  void resume();
  VoiceResult stop();
  void cancel();

  bool recording() const { return recording_.load(); }
  bool paused() const { return paused_.load(); }
  // Recorded time so far without pauses.
  std::uint64_t elapsed_ms() const;

 private:
  struct Buffer;

  platform::AudioSource choose_source(const std::optional<std::string>& device_id);
  void on_samples(Buffer& buffer, const void* data, std::size_t bytes, Clock::time_point captured_at);
  static void append(Buffer& buffer, const std::uint8_t* data, std::size_t samples);
  std::uint64_t elapsed_locked(Clock::time_point now) const;
  void reset_locked();
  void start_ticker();
  void stop_ticker();
  void ticker_loop();

  VoicePlatform platform_;
  std::atomic<bool> recording_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> discarding_{false};

  std::mutex lifecycle_;      // one start, stop or cancel at a time
  mutable std::mutex mutex_;  // the fields below
  std::unique_ptr<platform::AudioCapture> stream_;
  std::shared_ptr<Buffer> buffer_;
  std::uint32_t sample_rate_ = 48000;
  std::uint16_t channels_ = 1;
  std::optional<std::filesystem::path> output_path_;
  std::optional<Clock::time_point> started_at_;
  Clock::duration paused_total_{};
  std::optional<Clock::time_point> pause_started_at_;

  std::mutex ticker_mutex_;
  std::condition_variable ticker_cv_;
  bool ticker_stop_ = false;
  std::thread ticker_;
};

}  // namespace vantorel::voice_recorder
