#pragma once
// Small helpers shared by the FFmpeg-backed encoder and remuxer.
extern "C" {
#include <libavutil/error.h>
}

#include <string>

#include "platform/video_encoder.h"

namespace vantorel::platform::ffmpeg {

inline std::string error_text(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// Throws EncoderError "{what}: {FFmpeg's text}" when `code` is negative; passes it on otherwise.
inline int check(int code, const char* what) {
  if (code < 0) throw EncoderError(std::string(what) + ": " + error_text(code));
  return code;
}

}  // namespace vantorel::platform::ffmpeg
