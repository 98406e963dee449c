#pragma once
// VideoEncoder over FFmpeg's libraries: libx264 (yuv420p) and FFmpeg's AAC in an MP4 file.
#include <memory>
#include <string>

#include "platform/video_encoder.h"

namespace vantorel::platform {

// Throws EncoderError when a codec is missing or refuses the settings.
std::unique_ptr<VideoEncoder> make_ffmpeg_mp4_encoder(const VideoEncoderSettings& settings, const std::string& path);

// Rewrites an MP4 (fragmented or not) as a normal one with its index at the front, keeping every
// timestamp as it is. Throws EncoderError; `out` is removed when the rewrite fails.
void remux_to_faststart(const std::string& in, const std::string& out);

}  // namespace vantorel::platform
