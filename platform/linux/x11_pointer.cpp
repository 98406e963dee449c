/*
 * Reports the pointer's picture and position, connecting to the display on the first call. Each
 * call fetches the cursor from the server, but its pixels are converted only when the serial
 * differs from the cached one. The caller gets a copy of the cached picture with the current
 * position filled in.
 */
#include "platform/linux/x11_pointer.h"

#include <X11/extensions/Xfixes.h>

#include "platform/linux/x11_connection.h"

namespace vantorel::platform {

namespace {

class X11Pointer : public PointerSource {
 public:
  std::optional<PointerImage> pointer() override {
    if (!connect()) return std::nullopt;
    XFixesCursorImage* cursor = XFixesGetCursorImage(c_->display());
    if (!cursor) return std::nullopt;
    // The picture only changes with the serial; the position changes every frame.
    if (!cached_ || cursor->cursor_serial != serial_) {
      serial_ = cursor->cursor_serial;
      cached_.emplace();
      cached_->width = cursor->width;
      cached_->height = cursor->height;
      cached_->hot_x = cursor->xhot;
      cached_->hot_y = cursor->yhot;
      const std::size_t n = static_cast<std::size_t>(cursor->width) * cursor->height;
      cached_->argb.resize(n);
      // Pixels are longs; on 64-bit systems the upper half may hold garbage.
      for (std::size_t i = 0; i < n; ++i)
        cached_->argb[i] = static_cast<std::uint32_t>(cursor->pixels[i] & 0xffffffffUL);
    }
    PointerImage out = *cached_;
    out.x = cursor->x;
    out.y = cursor->y;
    XFree(cursor);
    return out;
  }

 private:
  bool connect() {
    if (c_) return true;
    // Only one attempt is made: after a failure, later calls give no pointer without trying the
    // display again.
    if (tried_) return false;
    tried_ = true;
    try {
      c_.emplace(std::nullopt);
    } catch (const ScreenError&) {
      return false;
    }
    int event_base = 0, error_base = 0;
    if (!XFixesQueryExtension(c_->display(), &event_base, &error_base)) {
      // Dropped so that a connection held in c_ always means XFixes is there; the first check
      // above relies on it.
      c_.reset();
      return false;
    }
    return true;
  }

  std::optional<x11::Connection> c_;
  bool tried_ = false;
  unsigned long serial_ = 0;
  std::optional<PointerImage> cached_;
};

}  // namespace

std::unique_ptr<PointerSource> make_x11_pointer_source() { return std::make_unique<X11Pointer>(); }

}  // namespace vantorel::platform
