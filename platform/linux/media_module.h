#pragma once
// The MP4 encoder and the recordings' reader (FFmpeg) and the microphones (PulseAudio) live in the module
// libvantorel-media.so; the app reaches them through these stand-ins, which load it the first time
// a recording, an export or a microphone list asks.
#include <memory>
#include <string>

#include "platform/audio_input.h"
#include "platform/video_encoder.h"
#include "platform/video_source.h"

namespace vantorel::platform {

// What the module hands out.
struct MediaModule {
  std::unique_ptr<VideoEncoder> (*make_mp4_encoder)(const VideoEncoderSettings& settings, const std::string& path);
  std::shared_ptr<AudioInput> (*make_audio_input)();
  std::unique_ptr<VideoSource> (*make_video_source)(const std::string& path);
};

inline constexpr const char* kMediaModuleFile = "libvantorel-media.so";
inline constexpr const char* kMediaModuleEntry = "vantorel_media_module";

// make_ffmpeg_mp4_encoder through the module. Throws EncoderError, also when the module is missing.
std::unique_ptr<VideoEncoder> make_module_mp4_encoder(const VideoEncoderSettings& settings, const std::string& path);

// make_ffmpeg_video_source through the module. Throws EncoderError, also when the module is missing.
std::unique_ptr<VideoSource> make_module_video_source(const std::string& path);

// A microphone list that loads the module on its first question; a missing module is an
// AudioInputError like a missing server.
std::shared_ptr<AudioInput> make_module_audio_input();

}  // namespace vantorel::platform
