/*
 * Copies rectangles of an X screen into a caller's BGRA buffer through shared memory and draws the
 * pointer on top. grab() has ensure_image() provide an XImage header and a segment of the right
 * size, lets the server fill the segment, copies it out row by row and then blends the cursor.
 * Header and segment are kept between calls and replaced when the size changes, so a steady
 * recording allocates them once. They belong together: the header points into the segment, and
 * release_image() drops both.
 */
#include "platform/linux/x11_frame_grabber.h"

#include "platform/linux/x11_connection.h"
#include "platform/linux/x_error_trap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vantorel::platform {
namespace {

// Composites the pointer image (premultiplied ARGB, one `unsigned long` per pixel) onto a BGRA
// frame whose top-left corner is (ox, oy) on the screen.
void draw_cursor(const XFixesCursorImage& c, std::int32_t ox, std::int32_t oy, std::uint32_t width,
                 std::uint32_t height, std::uint8_t* dst, std::ptrdiff_t stride) {
  // The hot spot, not the picture's corner, sits at the pointer position. With c.x = 500, xhot = 4
  // and ox = 480 the picture starts at column 16; a negative start is clipped pixel by pixel
  // below.
  const std::int64_t left = std::int64_t{c.x} - c.xhot - ox;
  const std::int64_t top = std::int64_t{c.y} - c.yhot - oy;
  for (int cy = 0; cy < c.height; ++cy) {
    const std::int64_t y = top + cy;
    if (y < 0 || y >= height) continue;
    for (int cx = 0; cx < c.width; ++cx) {
      const std::int64_t x = left + cx;
      if (x < 0 || x >= width) continue;
      // The pixel sits in the low 32 bits; the upper bits of the long may hold anything.
      const auto argb = static_cast<std::uint32_t>(c.pixels[cy * c.width + cx] & 0xffffffffUL);
      const std::uint32_t a = argb >> 24;
      if (a == 0) continue;
      std::uint8_t* p = dst + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4;
      // The colours are already multiplied by alpha, so only the frame's share is scaled, with 127
      // added to round. For alpha 128, blue 64 and a frame value of 200: 64 + (200 * 127 + 127) /
      // 255 = 164. The sum stays within 255 as long as no colour exceeds its alpha. The frame's
      // fourth byte is left as it was.
      const std::uint32_t inv = 255 - a;
      p[0] = static_cast<std::uint8_t>((argb & 0xff) + (p[0] * inv + 127) / 255);
      p[1] = static_cast<std::uint8_t>(((argb >> 8) & 0xff) + (p[1] * inv + 127) / 255);
      p[2] = static_cast<std::uint8_t>(((argb >> 16) & 0xff) + (p[2] * inv + 127) / 255);
    }
  }
}

class X11FrameGrabber : public FrameGrabber {
 public:
  explicit X11FrameGrabber(const std::optional<std::string>& name)
      : c_(name, "Cannot open the display"), dpy_(c_.display()) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    // A recording needs the shared-memory path: plain XGetImage takes ~60 ms a frame.
    if (XShmQueryVersion(dpy_, &major, &minor, &pixmaps) != True)
      throw ScreenError("Screen recording needs the MIT-SHM extension of the X server");
    int event_base = 0, error_base = 0;
    // Without XFixes recording still works, but the frames carry no pointer.
    cursor_ = XFixesQueryExtension(dpy_, &event_base, &error_base) == True;
  }

  ~X11FrameGrabber() override { release_image(); }

  ScreenRect primary_monitor() override {
    int event_base = 0, error_base = 0;
    if (XRRQueryExtension(dpy_, &event_base, &error_base)) {
      int n = 0;
      XRRMonitorInfo* info = XRRGetMonitors(dpy_, DefaultRootWindow(dpy_), True, &n);
      ScreenRect found{};
      bool any = false;
      for (int i = 0; i < n; ++i) {
        const ScreenRect r{info[i].x, info[i].y, static_cast<std::uint32_t>(info[i].width),
                           static_cast<std::uint32_t>(info[i].height)};
        // The first monitor is held as a fallback until a primary one turns up. With no primary
        // the first is returned, and with no monitors at all the whole screen.
        if (info[i].primary || !any) found = r;
        if (info[i].primary) {
          any = true;
          break;
        }
        any = true;
      }
      if (info != nullptr) XRRFreeMonitors(info);
      if (any) return found;
    }
    return bounds();
  }

  ScreenRect bounds() override {
    const int s = DefaultScreen(dpy_);
    return {0, 0, static_cast<std::uint32_t>(DisplayWidth(dpy_, s)),
            static_cast<std::uint32_t>(DisplayHeight(dpy_, s))};
  }

  // The rectangle is not clipped here and must lie within the screen, or the server refuses it and
  // this throws. `dst` needs room for rect.height rows placed `stride` bytes apart, each of
  // rect.width * 4 bytes.
  void grab(const ScreenRect& rect, std::uint8_t* dst, std::ptrdiff_t stride) override {
    if (rect.width == 0 || rect.height == 0) return;
    ensure_image(rect.width, rect.height);
    // XShmGetImage waits for its reply, and an error arrives in its place: no extra round trips.
    forget_x_errors();
    const Bool ok = XShmGetImage(dpy_, DefaultRootWindow(dpy_), image_, rect.x, rect.y, AllPlanes);
    if (const int err = take_x_errors_unsynced(); !ok || err != 0) throw ScreenError("XShmGetImage failed");
    const std::size_t row = static_cast<std::size_t>(rect.width) * 4;
    // The copy and the cursor blend both assume four bytes a pixel, so this must come before
    // either.
    if (image_->bits_per_pixel != 32) throw ScreenError("Screen recording needs a 24- or 32-bit screen");
    for (std::uint32_t y = 0; y < rect.height; ++y)
      std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * stride,
                  image_->data + static_cast<std::size_t>(y) * image_->bytes_per_line, row);
    if (cursor_) {
      if (XFixesCursorImage* c = XFixesGetCursorImage(dpy_)) {
        draw_cursor(*c, rect.x, rect.y, rect.width, rect.height, dst, stride);
        XFree(c);
      }
    }
  }

 private:
  void ensure_image(std::uint32_t w, std::uint32_t h) {
    if (image_ != nullptr && w == image_w_ && h == image_h_) return;
    release_image();
    const int s = DefaultScreen(dpy_);
    image_ = XShmCreateImage(dpy_, DefaultVisual(dpy_, s), static_cast<unsigned>(DefaultDepth(dpy_, s)), ZPixmap,
                             nullptr, nullptr, w, h);
    if (image_ == nullptr) throw ScreenError("XShmCreateImage failed");
    // The segment's size depends on bytes_per_line, so the header has to exist first. If the
    // segment fails, the header is dropped too, and the next grab starts afresh.
    try {
      segment_ = std::make_unique<x11::ShmSegment>(dpy_, static_cast<std::size_t>(image_->bytes_per_line) * h);
    } catch (const ScreenError&) {
      release_image();
      throw;
    }
    image_->obdata = reinterpret_cast<char*>(segment_->info());
    image_->data = segment_->info()->shmaddr;
    image_w_ = w;
    image_h_ = h;
  }

  void release_image() {
    if (image_ != nullptr) {
      // Both pointers refer to memory owned by segment_, so they are cleared before the header is
      // destroyed. Calling this with nothing allocated does nothing.
      image_->data = nullptr;
      image_->obdata = nullptr;
      XDestroyImage(image_);
      image_ = nullptr;
    }
    segment_.reset();
  }

  // Closed after the shared image is released: the members go in reverse order.
  x11::Connection c_;
  // Borrowed from c_, which must stay declared before it because the constructor reads the display
  // from there.
  Display* dpy_;
  bool cursor_ = false;
  XImage* image_ = nullptr;
  std::unique_ptr<x11::ShmSegment> segment_;
  std::uint32_t image_w_ = 0, image_h_ = 0;
};

}  // namespace

std::unique_ptr<FrameGrabber> make_x11_frame_grabber(const std::optional<std::string>& display_name) {
  return std::make_unique<X11FrameGrabber>(display_name);
}

}  // namespace vantorel::platform
