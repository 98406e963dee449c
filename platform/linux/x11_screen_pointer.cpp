#include "platform/linux/x11_screen_pointer.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "platform/linux/x11_connection.h"

namespace vantorel::platform {
namespace {

class X11ScreenPointer : public ScreenPointer {
 public:
  explicit X11ScreenPointer(const std::optional<std::string>& display) : c_(display) {
    escape_ = XKeysymToKeycode(c_.display(), XK_Escape);
  }
  ~X11ScreenPointer() override {
    if (!held_) return;
    XUngrabPointer(c_.display(), CurrentTime);
    XSync(c_.display(), False);
  }

  bool hold_clicks() override {
    if (held_) return true;
    // Only the buttons: the pointer's moves are read by polling, and events nobody asked for
    // would pile up on the connection.
    const int r = XGrabPointer(c_.display(), c_.root(), False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                               GrabModeAsync, 0, 0, CurrentTime);
    held_ = r == GrabSuccess;
    return held_;
  }

  PointerState poll() override {
    // While held, a press arrives as an event too: one that came and went between two polls
    // (a quick click on a busy machine) still counts.
    bool pressed = false;
    while (XPending(c_.display()) > 0) {
      XEvent e;
      XNextEvent(c_.display(), &e);
      if (e.type == ButtonPress && e.xbutton.button == Button1) pressed = true;
    }
    Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(c_.display(), c_.root(), &root, &child, &rx, &ry, &wx, &wy, &mask) == 0)
      throw ScreenError("The pointer is on another screen");
    PointerState s{rx, ry, pressed || (mask & Button1Mask) != 0, false};
    if (escape_ != 0) {
      char keys[32] = {0};
      XQueryKeymap(c_.display(), keys);
      s.escape_down = (keys[escape_ / 8] & (1 << (escape_ % 8))) != 0;
    }
    return s;
  }

  RgbaImage grab(const ScreenRect& rect) override {
    return x11::grab_root(c_, rect, "Could not read the screen's pixels");
  }

  ScreenRect screen() override {
    Screen* s = DefaultScreenOfDisplay(c_.display());
    return {0, 0, static_cast<std::uint32_t>(WidthOfScreen(s)), static_cast<std::uint32_t>(HeightOfScreen(s))};
  }

 private:
  x11::Connection c_;
  KeyCode escape_ = 0;
  bool held_ = false;
};

}  // namespace

std::unique_ptr<ScreenPointer> make_x11_screen_pointer(std::optional<std::string> display_name) {
  return std::make_unique<X11ScreenPointer>(display_name);
}

}  // namespace vantorel::platform
