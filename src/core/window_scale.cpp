/*
 * Reads the scale through quietly, so a throwing lookup or a non-positive result gives 1.
 */
#include "src/core/window_scale.h"

#include "src/core/quietly.h"

namespace vantorel {

double scale_of(platform::WindowHost& w, const std::string& label) {
  double s = 1.0;
  quietly([&] { s = w.scale_factor(label); });
  return s > 0 ? s : 1.0;
}

}  // namespace vantorel
