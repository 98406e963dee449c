#pragma once
// The H.264/AAC MP4 encoder that screen recordings and annotated exports write through.
// Pictures arrive as BGRA, bottom row first, stamped in 100-ns units; the first picture's time is
// the file's zero. Sound arrives as interleaved signed 16-bit samples without times: it is laid
// end to end from zero, so a caller that drops samples must send silence in their place.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace vantorel::platform {

struct VideoEncoderSettings {
  std::uint32_t width = 0;  // a multiple of 2; callers align to 16
  std::uint32_t height = 0;
  std::uint32_t fps = 30;  // nominal rate; frame times place the pictures
  std::uint32_t bit_rate = 12'000'000;
  bool audio = false;
  std::uint32_t sample_rate = 48'000;
  std::uint16_t channels = 2;
  std::uint32_t audio_bit_rate = 192'000;
  // H.264 encoder threads; 0 lets the encoder choose (one and a half per core).
  std::uint32_t threads = 4;
  // Write fragments while encoding, so a killed process leaves a file that plays up to its last
  // fragment; finish() then rewrites it as a normal MP4 with its index at the front.
  bool crash_safe = false;
};

class EncoderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;  // without finish(): the file is left as far as it got

  // Throws EncoderError. A time at or before the previous picture's moves to the next tick.
  virtual void send_frame(std::span<const std::uint8_t> bgra_bottom_up, std::int64_t time_hns) = 0;
  // Throws EncoderError. Planes at the encoder's size, as a decoder gives them: no colour
  // conversion on the way. Encoders that only take BGRA refuse it.
  virtual void send_yuv420(const std::uint8_t* const planes[3], const int strides[3], std::int64_t time_hns) {
    (void)planes;
    (void)strides;
    (void)time_hns;
    throw EncoderError("This encoder takes BGRA pictures only");
  }
  // Throws EncoderError. The count must be a whole number of sample frames.
  virtual void send_audio(std::span<const std::int16_t> interleaved) = 0;
  // Drains the encoders and completes the file. The file is created with the first picture: an
  // encoder that never got one leaves no file behind. Throws EncoderError.
  virtual void finish() = 0;

  virtual std::uint64_t frames_written() const = 0;
};

// Checks that the codecs exist and can take these settings; the file is opened lazily.
using VideoEncoderFactory =
    std::function<std::unique_ptr<VideoEncoder>(const VideoEncoderSettings& settings, const std::string& path)>;

}  // namespace vantorel::platform
