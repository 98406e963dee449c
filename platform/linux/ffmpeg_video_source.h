#pragma once
// VideoSource over FFmpeg's libraries: any file FFmpeg demuxes and decodes.
#include <memory>
#include <string>

#include "platform/video_source.h"

namespace vantorel::platform {

std::unique_ptr<VideoSource> make_ffmpeg_video_source(const std::string& path);

}  // namespace vantorel::platform
