#pragma once
// Windows that stay on the monitor but must not appear in a screen capture (the pages turn this
// on for their own windows through the display-affinity commands).
#include <functional>

#include "platform/screen_source.h"

namespace vantorel::platform {

class CaptureExclusion {
 public:
  virtual ~CaptureExclusion() = default;

  // Takes every excluded window that meets `area` off the screen and waits until what lies below
  // it shows. The returned function puts them back; it is empty when nothing was taken off.
  virtual std::function<void()> withdraw_excluded(const ScreenRect& area) = 0;
};

}  // namespace vantorel::platform
