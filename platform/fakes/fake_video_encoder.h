#pragma once
// An encoder for tests: records what it is given, writes a small file at finish (only when it got
// a picture, as the real one does), and fails where a test asks it to.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/video_encoder.h"

namespace vantorel::platform {

struct FakeEncoderLog {
  std::mutex mutex;
  std::vector<VideoEncoderSettings> created;
  std::vector<std::string> paths;
  std::vector<std::int64_t> frame_times;
  std::vector<std::vector<std::uint8_t>> frames;  // kept only while keep_frames
  std::vector<std::int16_t> audio;
  int finishes = 0;
  bool keep_frames = false;
  std::optional<std::string> create_error;
  std::optional<std::string> frame_error;
  std::optional<std::string> finish_error;
  // How long finishing takes, as draining and rewriting a long file does.
  std::chrono::milliseconds finish_time{0};
};

class FakeVideoEncoder : public VideoEncoder {
 public:
  FakeVideoEncoder(FakeEncoderLog& log, std::string path) : log_(log), path_(std::move(path)) {}
  void send_frame(std::span<const std::uint8_t> bgra, std::int64_t time_hns) override {
    std::lock_guard lock(log_.mutex);
    if (log_.frame_error) throw EncoderError(*log_.frame_error);
    log_.frame_times.push_back(time_hns);
    if (log_.keep_frames) log_.frames.emplace_back(bgra.begin(), bgra.end());
    ++frames_;
  }
  void send_audio(std::span<const std::int16_t> samples) override {
    std::lock_guard lock(log_.mutex);
    log_.audio.insert(log_.audio.end(), samples.begin(), samples.end());
  }
  void finish() override {
    std::chrono::milliseconds takes{0};
    {
      std::lock_guard lock(log_.mutex);
      takes = log_.finish_time;
    }
    std::this_thread::sleep_for(takes);
    std::lock_guard lock(log_.mutex);
    ++log_.finishes;
    if (log_.finish_error) throw EncoderError(*log_.finish_error);
    if (frames_ == 0) return;
    if (FILE* f = std::fopen(path_.c_str(), "wb")) {
      std::fputs("fake mp4", f);
      std::fclose(f);
    }
  }
  std::uint64_t frames_written() const override { return frames_; }

 private:
  FakeEncoderLog& log_;
  std::string path_;
  std::uint64_t frames_ = 0;
};

inline VideoEncoderFactory fake_video_encoder_factory(FakeEncoderLog& log) {
  return [&log](const VideoEncoderSettings& s, const std::string& path) -> std::unique_ptr<VideoEncoder> {
    std::lock_guard lock(log.mutex);
    if (log.create_error) throw EncoderError(*log.create_error);
    log.created.push_back(s);
    log.paths.push_back(path);
    return std::make_unique<FakeVideoEncoder>(log, path);
  };
}

}  // namespace vantorel::platform
