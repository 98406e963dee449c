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
#include "platform/video_source.h"
#include "src/annotated_encoder/export_inputs.h"
#include "src/core/animation.h"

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
  // Reading the recording itself, for an export whose pages send only the annotations.
  platform::VideoSourceFactory source;
  // Whether a page may have this file read: only media this run admitted.
  std::function<bool(const std::string& path)> source_allowed;
  // An animated source (a GIF recording) is read and written as an animation, frame for frame.
  std::function<bool(const std::string& path)> is_animation;
  AnimationSourceFactory animation_source;
  AnimationWriterFactory animation_writer;
};

// What a page sends per frame when the back end reads the recording itself.
enum class LayerChange {
  Replace,       // the body is the new layer (empty: no annotations from here on)
  ReplaceTiles,  // the same, as its covered tiles alone (AnnotationLayer::from_tiles)
  Keep,          // the frame shows the layer sent last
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
// Frames one push may stand for: a minute at 60 fps.
inline constexpr std::uint32_t kMaxFramesPerPush = 3600;

struct Channel;

class AnnotatedExport {
 public:
  struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double duration = 0;  // seconds; only an export over a recording knows it
    // An animation's own frame times in seconds: the page sends one layer per frame at these.
    std::vector<double> frame_times;
  };

  explicit AnnotatedExport(ExportPlatform platform);
  ~AnnotatedExport();  // cancels an export still active

  Size start(const std::string& output_path, std::uint32_t width, std::uint32_t height, std::uint32_t fps,
             std::optional<AudioConfig> audio);
  // The export reads the pictures and sound of `source_path` itself, at the recording's own size
  // (even); each pushed frame is then the annotation layer over the recording at its time. An
  // animation (a GIF) is written as an animation again: every frame kept with its delay, each
  // pushed frame the layer over the next of them.
  Size start_over_source(const std::string& output_path, const std::string& source_path, std::uint32_t fps);
  // `rgba` is the page's frame, top row first; extra bytes beyond the frame are ignored. Over a
  // source it is the annotation layer (straight alpha), as `change` says.
  // Over a source one push may stand for `frames` frames `step_ms` apart that show the same layer,
  // so a page sends a call per change rather than per frame.
  void push_frame(std::span<const std::uint8_t> rgba, double ts_ms, LayerChange change = LayerChange::Replace,
                  std::uint32_t frames = 1, double step_ms = 0);
  void push_audio(const std::string& pcm_base64, double timestamp_ms);
  void finish();
  void cancel();

 private:
  // What the running session takes from a push: whole pictures, or annotation layers.
  enum class Input { Pictures, Layers, AnimationLayers };
  struct Active {
    std::shared_ptr<Channel> channel;
    std::string output_path;
    Input input = Input::Pictures;
    bool audio = false;  // pushed sound is wanted
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::thread thread;
    std::shared_ptr<struct ThreadOutcome> outcome;
  };
  std::optional<Active> take();
  // The one owner of the session's thread: it runs the session and keeps its outcome.
  void launch(Active a, std::unique_ptr<struct Session> session, std::size_t queue);
  Size start_over_animation(const std::string& output_path, const std::string& source_path);

  ExportPlatform platform_;
  std::mutex mutex_;
  std::optional<Active> active_;
};

}  // namespace vantorel::annotated_encoder
