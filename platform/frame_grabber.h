#pragma once
// Repeated grabs of one screen rectangle for a recording: BGRA straight from the server, with the
// pointer drawn in (servers leave it out of grabbed pixels). One grabber serves one thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/screen_source.h"

namespace vantorel::platform {

class FrameGrabber {
 public:
  virtual ~FrameGrabber() = default;

  // The primary monitor in screen coordinates. Throws ScreenError when there is none.
  virtual ScreenRect primary_monitor() = 0;
  // The whole screen that grabs may cover.
  virtual ScreenRect bounds() = 0;
  // Writes `rect` (inside bounds()) into `dst`: BGRA (the fourth byte undefined), the top row at
  // `dst` and each next row `stride` bytes on; a negative stride stores the picture bottom row
  // first, as encoders take it. Throws ScreenError.
  virtual void grab(const ScreenRect& rect, std::uint8_t* dst, std::ptrdiff_t stride) = 0;
};

using FrameGrabberFactory = std::function<std::unique_ptr<FrameGrabber>()>;

}  // namespace vantorel::platform
