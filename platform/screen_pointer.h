#pragma once
// The pointer and keyboard as seen from outside any window (for picking a colour anywhere on the
// screen), and small grabs around the pointer. Physical pixels of the virtual screen.
#include <cstdint>

#include "platform/screen_source.h"

namespace vantorel::platform {

struct PointerState {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool left_down = false;
  bool escape_down = false;
};

// Used from one thread.
class ScreenPointer {
 public:
  virtual ~ScreenPointer() = default;
  // Throws ScreenError when the server cannot be asked.
  virtual PointerState poll() = 0;
  // Every pixel opaque; parts off the screen are black. Throws ScreenError when nothing could
  // be read.
  virtual RgbaImage grab(const ScreenRect& rect) = 0;
  // The size of the screen the pointer moves on.
  virtual ScreenRect screen() = 0;
  // Takes the pointer's presses and releases for this object until it goes, so that a click meant
  // for it does not also reach the window under the cursor. False while another client holds
  // the pointer (a button held over another window, an open menu); it may be asked again.
  virtual bool hold_clicks() = 0;
};

}  // namespace vantorel::platform
