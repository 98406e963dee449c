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

  PointerState poll() override {
    Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(c_.display(), c_.root(), &root, &child, &rx, &ry, &wx, &wy, &mask) == 0)
      throw ScreenError("The pointer is on another screen");
    PointerState s{rx, ry, (mask & Button1Mask) != 0, false};
    if (escape_ != 0) {
      char keys[32] = {0};
      XQueryKeymap(c_.display(), keys);
      s.escape_down = (keys[escape_ / 8] & (1 << (escape_ % 8))) != 0;
    }
    return s;
  }

  RgbaImage grab(const ScreenRect& rect) override {
    RgbaImage out = x11::black_image(rect.width, rect.height);
    const ScreenRect part = intersect(rect, screen());
    if (part.width == 0 || part.height == 0) return out;
    x11::XImagePtr img(XGetImage(c_.display(), c_.root(), part.x, part.y, part.width, part.height, AllPlanes, ZPixmap));
    if (!img || c_.sync_errors() != 0) throw ScreenError("Could not read the screen's pixels");
    x11::blit_to_rgba(img.get(), out, static_cast<std::uint32_t>(part.x - rect.x),
                      static_cast<std::uint32_t>(part.y - rect.y));
    return out;
  }

  ScreenRect screen() override {
    Screen* s = DefaultScreenOfDisplay(c_.display());
    return {0, 0, static_cast<std::uint32_t>(WidthOfScreen(s)), static_cast<std::uint32_t>(HeightOfScreen(s))};
  }

 private:
  x11::Connection c_;
  KeyCode escape_ = 0;
};

}  // namespace

std::unique_ptr<ScreenPointer> make_x11_screen_pointer(std::optional<std::string> display_name) {
  return std::make_unique<X11ScreenPointer>(display_name);
}

}  // namespace vantorel::platform
