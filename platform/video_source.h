#pragma once
// Reading a recording back: its pictures in presentation order as YUV 4:2:0 planes, and its sound
// as interleaved signed 16-bit samples, both from one pass over the file.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/video_encoder.h"

namespace vantorel::platform {

// One picture of a file, valid until the next call on its source. Planes are Y, U, V; the chroma
// planes are half the width and height, rounded up.
struct Yuv420Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  int strides[3] = {0, 0, 0};
  double seconds = 0;  // presentation time from the file's start
};

class VideoSource {
 public:
  virtual ~VideoSource() = default;
  // Even sizes: an odd source loses its last row or column.
  virtual std::uint32_t width() const = 0;
  virtual std::uint32_t height() const = 0;
  // Seconds, as the file states it; 0 when it does not.
  virtual double duration() const = 0;
  // Zero when the file has no sound the source can read.
  virtual std::uint32_t sample_rate() const = 0;
  virtual std::uint16_t channels() const = 0;
  // The next picture, or nullptr at the end. Sound met on the way is handed to `sound` first.
  // Throws EncoderError when the file cannot be read.
  virtual const Yuv420Picture* next(const std::function<void(std::span<const std::int16_t>)>& sound) = 0;
};

// Throws EncoderError when the file cannot be opened or has no picture stream.
using VideoSourceFactory = std::function<std::unique_ptr<VideoSource>(const std::string& path)>;

}  // namespace vantorel::platform
