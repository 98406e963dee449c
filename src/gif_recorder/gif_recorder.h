#pragma once
// The GIF recorder: a grabber thread writes the region, pointer included, as numbered PNG files
// into a frame folder; stop turns them into one looping GIF in the temporary folder. One
// recording at a time.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/pointer_source.h"
#include "platform/screen_source.h"

namespace vantorel::gif_recorder {

// Screen pixels of the virtual desktop; x, y the top-left corner.
struct GifRegion {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// A {x, y, width, height} object or an array of those four numbers. Throws ArgMismatch.
GifRegion read_gif_region(const nlohmann::json& v);

struct GifResult {
  std::string file_path;
  std::uint64_t file_size = 0;
  std::uint64_t frame_count = 0;
  std::uint64_t duration_ms = 0;
  std::uint32_t width = 0;  // the region's, also when the frames were scaled down
  std::uint32_t height = 0;
};
nlohmann::ordered_json to_json(const GifResult& r);

class GifRecorderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GifPlatform {
  std::shared_ptr<platform::ScreenSource> screen;
  platform::PointerSourceFactory pointer;  // may be empty: no pointer is drawn
  std::function<void(const std::string& event, const nlohmann::ordered_json& payload)> emit;
  std::filesystem::path temp_folder;  // empty: the system's temporary folder at each start
  unsigned encode_threads = 0;        // 0: every processor
};

class GifRecorder {
 public:
  explicit GifRecorder(GifPlatform platform);
  ~GifRecorder();  // ends a running grabber; files stay where they are
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  void start(const GifRegion& region, std::uint32_t fps);
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  GifResult stop();
  void cancel();

  bool recording() const { return recording_.load(); }
  std::uint64_t frame_count() const { return frame_counter_.load(); }

 private:
  struct Config {
    std::filesystem::path frames_dir;
    std::filesystem::path output_path;
    GifRegion region;
    std::uint32_t fps = 0;
  };

  void grab_loop(Config config, platform::ScreenRect bounds, std::stop_token stop);
  void join_grabber();
  void emit(const std::string& event, const nlohmann::ordered_json& payload);

  GifPlatform platform_;
  std::atomic<bool> recording_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> stop_requested_{false};
  std::atomic<std::uint64_t> frame_counter_{0};

  std::mutex config_mutex_;
  std::optional<Config> config_;
  std::mutex grabber_mutex_;
  std::jthread grabber_;
};

}  // namespace vantorel::gif_recorder
