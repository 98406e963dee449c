/*
 * Reads a window's scale factor, turning zero, negative or NaN into 1 so callers can divide by it.
 */
#include "src/video_recorder/floating_windows.h"

#include "src/lib/quietly.h"

namespace vantorel::video_recorder {

double scale_of(platform::WindowHost& w, const std::string& label) {
  double s = 1.0;
  quietly([&] { s = w.scale_factor(label); });
  return s > 0 ? s : 1.0;
}

}  // namespace vantorel::video_recorder
