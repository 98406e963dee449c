#pragma once
// The annotated export: a page sends rendered frames (RGBA) and the recording's sound (float PCM)
// one call at a time; an encoder thread turns them into an MP4. One export at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/video_encoder.h"
#include "src/annotated_encoder/export_inputs.h"

namespace vantorel::annotated_encoder {

struct AudioConfig {
  std::uint32_t sample_rate = 0;
  std::uint32_t channels = 0;
};

struct ExportPlatform {
  platform::VideoEncoderFactory encoder;
  // Whether the back end may write this path: pages are not trusted with where files go.
  std::function<bool(const std::string& path)> path_allowed;
  // Strict standard base64; throws std::exception with the decoder's message.
  std::function<std::vector<std::uint8_t>(std::string_view)> decode_base64;
};

class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Limits of a frame side: beyond this no H.264 level applies, and a page could otherwise make
// the back end allocate gigabytes per frame.
inline constexpr std::uint32_t kMaxSide = 8192;
// Frames waiting for the encoder: a few seconds of a large export, far below what a count alone
// allows at the largest side (16 frames of 8192² would be 4 GiB).
inline constexpr std::size_t kMaxQueuedBytes = std::size_t{256} << 20;
// What the AAC encoder takes.
inline constexpr std::uint32_t kMaxAudioChannels = 8;
inline constexpr std::uint32_t kMinSampleRate = 8'000;
inline constexpr std::uint32_t kMaxSampleRate = 96'000;
static_assert(kMaxAudioChannels == 8 && kMinSampleRate == 8'000 && kMaxSampleRate == 96'000,
              "the refusals' texts name these limits");

struct Channel;

class AnnotatedExport {
 public:
  struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };

  explicit AnnotatedExport(ExportPlatform platform);
  ~AnnotatedExport();  // cancels an export still active

  Size start(const std::string& output_path, std::uint32_t width, std::uint32_t height, std::uint32_t fps,
             std::optional<AudioConfig> audio);
  // `rgba` is the page's frame, top row first; extra bytes beyond the frame are ignored.
  void push_frame(std::span<const std::uint8_t> rgba, double ts_ms);
  void push_audio(const std::string& pcm_base64, double timestamp_ms);
  void finish();
  void cancel();

 private:
  struct Active {
    std::shared_ptr<Channel> channel;
    std::string output_path;
    bool audio = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::thread thread;
    std::shared_ptr<struct ThreadOutcome> outcome;
  };
  std::optional<Active> take();

  ExportPlatform platform_;
  std::mutex mutex_;
  std::optional<Active> active_;
};

}  // namespace vantorel::annotated_encoder
