/*
 * Creates a real X11 window, paints it and answers its wheel and button events, so that a capture
 * has something to scroll and read. The constructor sets the window's properties, converts the
 * page, header and footer to server pixel order once, paints the first view and then starts a
 * thread. From then on that thread alone uses the display connection, until the destructor has
 * joined it. A wheel notch moves the offset within the page and repaints; other threads see only
 * the atomic offset and press count.
 */
#include "fixture_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace vantorel::testing {
namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

// 32-bit pixels as a depth-24 TrueColor server takes them (blue, green, red, unused).
std::vector<std::uint8_t> to_bgrx(const platform::RgbaImage& img) {
  // Red 0x11, green 0x22, blue 0x33 becomes the bytes 33 22 11 00; the alpha value is dropped. The
  // loop takes whole pixels, so the buffer's size must be a multiple of four.
  std::vector<std::uint8_t> out(img.pixels.size());
  for (std::size_t i = 0; i < out.size(); i += 4) {
    out[i] = img.pixels[i + 2];
    out[i + 1] = img.pixels[i + 1];
    out[i + 2] = img.pixels[i];
    out[i + 3] = 0;
  }
  return out;
}

std::vector<std::uint8_t> solid_bgrx(std::uint32_t w, std::uint32_t h, std::uint32_t rgb) {
  // Widening before the multiplication keeps the product out of 32-bit arithmetic. The bytes start
  // at zero, so the unused fourth one is never written; 0xd0d8e0 is stored as e0 d8 d0 00.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < out.size(); i += 4) {
    out[i] = static_cast<std::uint8_t>(rgb);
    out[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
    out[i + 2] = static_cast<std::uint8_t>(rgb >> 16);
  }
  return out;
}

}  // namespace

FixtureWindow::FixtureWindow(const std::string& display, FixtureOptions options) : options_(std::move(options)) {
  display_ = XOpenDisplay(display.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot open " + display);
  Display* d = dpy(display_);
  XSetWindowAttributes attrs{};
  attrs.override_redirect = options_.override_redirect ? True : False;
  // Exposure events trigger repaints, and button presses include the wheel, which X reports as
  // buttons 4 and 5.
  attrs.event_mask = ExposureMask | ButtonPressMask;
  attrs.background_pixel = options_.fill & 0xffffff;
  const Window w =
      XCreateWindow(d, DefaultRootWindow(d), options_.x, options_.y, options_.width, options_.height, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask | CWBackPixel, &attrs);
  id_ = static_cast<std::int64_t>(w);
  auto atom = [d](const char* n) { return XInternAtom(d, n, False); };
  XStoreName(d, w, options_.title.c_str());
  XChangeProperty(d, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(options_.title.data()),
                  static_cast<int>(options_.title.size()));
  if (options_.set_pid) {
    // Xlib takes format-32 property data as an array of long, even where long has 64 bits, so a
    // narrower type here would make it read past the value. The same holds for the properties
    // below.
    const long pid = getpid();
    XChangeProperty(d, w, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
  }
  if (options_.iconic) {
    // In WM_STATE, 3 is the iconic state and 0 means no icon window.
    const long state[2] = {3, 0};
    XChangeProperty(d, w, atom("WM_STATE"), atom("WM_STATE"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(state), 2);
  }
  if (options_.utility) {
    const long type = static_cast<long>(atom("_NET_WM_WINDOW_TYPE_UTILITY"));
    XChangeProperty(d, w, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
  }
  if (options_.skip_taskbar) {
    const long state = static_cast<long>(atom("_NET_WM_STATE_SKIP_TASKBAR"));
    XChangeProperty(d, w, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&state), 1);
  }
  if (options_.page) {
    page_bgrx_ = to_bgrx(*options_.page);
    header_bgrx_ = solid_bgrx(options_.width, options_.header, 0xd0d8e0);
    footer_bgrx_ = solid_bgrx(options_.width, options_.footer, 0x283038);
  }
  if (options_.map) XMapRaised(d, w);
  // The server must have handled the map request before the page is drawn, since drawing to an
  // unmapped window is lost. The second sync has the first view painted before the constructor
  // returns.
  XSync(d, False);
  if (options_.map) draw();
  XSync(d, False);
  thread_ = std::thread([this] { run(); });
}

FixtureWindow::~FixtureWindow() {
  // The loop sees the flag after its current poll, at most about 20 ms later without events.
  // Joining comes first because the thread still uses the window and the connection.
  stop_ = true;
  thread_.join();
  XDestroyWindow(dpy(display_), static_cast<Window>(id_));
  XCloseDisplay(dpy(display_));
}

void FixtureWindow::draw() {
  if (!options_.page) return;
  Display* d = dpy(display_);
  const Window w = static_cast<Window>(id_);
  GC gc = DefaultGC(d, DefaultScreen(d));
  Visual* visual = DefaultVisual(d, DefaultScreen(d));
  const std::uint32_t width = options_.width;
  // Unsigned arithmetic: header and footer together must not exceed the height. 470 rows with 40
  // and 30 taken leave a view of 400.
  const std::uint32_t view = options_.height - options_.header - options_.footer;
  auto put = [&](std::vector<std::uint8_t>& bytes, std::size_t first_row, std::uint32_t rows, std::uint32_t at) {
    if (rows == 0) return;
    // The image borrows the vector's storage, starting at the wanted row. Rows are width * 4 bytes
    // apart, so the page must be as wide as the window. XDestroyImage would free that storage if
    // data were not cleared first.
    XImage* img = XCreateImage(d, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(bytes.data() + first_row * width * 4),
                               width, rows, 32, 0);
    XPutImage(d, w, gc, img, 0, 0, 0, static_cast<int>(at), width, rows);
    img->data = nullptr;  // the bytes stay ours
    XDestroyImage(img);
  };
  put(header_bgrx_, 0, options_.header, 0);
  put(page_bgrx_, offset_.load(), view, options_.header);
  put(footer_bgrx_, 0, options_.footer, options_.header + view);
  XFlush(d);
}

void FixtureWindow::run() {
  Display* d = dpy(display_);
  const std::uint32_t view = options_.height - options_.header - options_.footer;
  // The last offset that still fills the view: a 980-row page with a 400-row view stops at 580. A
  // page shorter than the view would wrap around.
  const std::uint32_t max_offset = options_.page ? options_.page->height - view : 0;
  while (!stop_) {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      // A count of zero marks the last event of an expose series, so one series costs one repaint.
      if (e.type == Expose && e.xexpose.count == 0) {
        draw();
      } else if (e.type == ButtonPress && e.xbutton.button == 1) {
        ++presses_;
      } else if (e.type == ButtonPress && (e.xbutton.button == 4 || e.xbutton.button == 5)) {
        const std::uint32_t o = offset_.load();
        // Button 5 scrolls down and 4 up, both clamped. With 58 rows a notch and a limit of 580,
        // 560 goes to 580, and going up from 30 gives 0 instead of wrapping below zero.
        offset_ = e.xbutton.button == 5 ? std::min(o + options_.rows_per_notch, max_offset)
                                        : o - std::min(o, options_.rows_per_notch);
        draw();
      }
    }
    if (options_.keep_on_top) {
      XRaiseWindow(d, static_cast<Window>(id_));
      XFlush(d);
    }
    // The queue is drained before waiting because events Xlib has already read would not wake
    // poll. The timeout bounds how long a stop request, or the next raise, has to wait.
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, options_.keep_on_top ? 2 : 20);
  }
}

}  // namespace vantorel::testing
