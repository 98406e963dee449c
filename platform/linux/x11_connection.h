#pragma once
// A display connection of our own whose X errors are collected instead of ending the process,
// shared-memory segments for fast grabs, and the conversion of server images to RGBA. Used from
// one thread at a time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/screen_source.h"

namespace vantorel::platform::x11 {

class Connection {
 public:
  // Throws ScreenError with `failure` when the display cannot be opened.
  explicit Connection(const std::optional<std::string>& display_name,
                      const char* failure = "Cannot open the X display");
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return dpy_; }
  Window root() const { return DefaultRootWindow(dpy_); }
  Atom atom(const char* name) const { return XInternAtom(dpy_, name, False); }

  // Waits for the server to answer what was sent so far; the first error since the last call
  // (0 for none).
  int sync_errors();

 private:
  Display* dpy_ = nullptr;
};

// A shared-memory segment attached to both the server and this process; detached (the
// display must still be open) when destroyed. Throws ScreenError when it cannot be made.
class ShmSegment {
 public:
  ShmSegment(Display* dpy, std::size_t bytes);
  ~ShmSegment();
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;

  std::size_t size() const { return size_; }
  XShmSegmentInfo* info() { return &info_; }

 private:
  Display* dpy_;
  std::size_t size_;
  XShmSegmentInfo info_{0, -1, nullptr, False};
};

struct XImageDeleter {
  void operator()(XImage* img) const {
    if (img != nullptr) XDestroyImage(img);
  }
};
using XImagePtr = std::unique_ptr<XImage, XImageDeleter>;

// Copies `img` into `out` at (dx, dy), converting by the image's channel masks. The server
// leaves the fourth byte of a 32-bit pixel undefined, so alpha is always written as 255.
void blit_to_rgba(XImage* img, RgbaImage& out, std::uint32_t dx, std::uint32_t dy);
// The same for the image's rows first .. last - 1 only, so that threads can share the work.
void blit_rows(XImage* img, RgbaImage& out, std::uint32_t dx, std::uint32_t dy, std::uint32_t first,
               std::uint32_t last);

// A rectangle of the root window, cut at the screen's edges; the parts off the screen are black.
// Throws ScreenError with `failure` when the server gives nothing.
RgbaImage grab_root(Connection& c, const ScreenRect& rect, const char* failure);

// An opaque black image.
RgbaImage black_image(std::uint32_t width, std::uint32_t height);

}  // namespace vantorel::platform::x11
