#include "src/video_recorder/floating_windows.h"

#include "src/lib/quietly.h"

namespace vantorel::video_recorder {

platform::WindowOptions floating_window(const std::string& url, const std::string& title, bool transparent,
                                        bool takes_keys) {
  platform::WindowOptions o;
  o.url = url;
  o.title = title;
  o.visible = false;
  o.decorations = false;
  o.resizable = false;
  o.maximizable = false;
  o.always_on_top = true;
  o.skip_taskbar = true;
  o.focus = takes_keys;
  o.shadow = false;
  o.transparent = transparent;
  return o;
}

double scale_of(platform::WindowHost& w, const std::string& label) {
  double s = 1.0;
  quietly([&] { s = w.scale_factor(label); });
  return s > 0 ? s : 1.0;
}

}  // namespace vantorel::video_recorder
