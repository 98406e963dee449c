#pragma once
// Windows that stay on the monitor but must not appear in a screen capture (the pages turn this
// on for their own windows through the display-affinity commands).
#include <functional>

#include "platform/screen_source.h"

namespace vantorel::platform {

class CaptureExclusion {
 public:
  virtual ~CaptureExclusion() = default;

  // Takes every shown excluded window off the screen (and waits for any window of ours hidden a
  // moment ago that met `area`) until what lies below shows in `area`. The returned function puts them back; it is
  // empty when nothing was taken off.
  virtual std::function<void()> withdraw_excluded(const ScreenRect& area) = 0;
};

}  // namespace vantorel::platform
